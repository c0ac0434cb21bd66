.pragma library

// The `ops` values of updateWindowStatus.
var windowCloseOps = "close";
var windowMinimizeOps = "minimize";
var windowToggleOps = "toggle";

// The playback cell's playState values.
var viewCellPlaying = 0;
var viewCellStopped = 1;
var viewCellPaused = 2;

// Slack around the video's end, in ms: the cell's own end lies this far past
// it, so that the cell never stops short of the last frame, and a stop of the
// cell with its camera time within this distance of it is the video's end.
var viewCellEndSlack = 1000;
