.pragma library

// The `ops` values of updateWindowStatus.
var windowCloseOps = "close";
var windowMinimizeOps = "minimize";
var windowToggleOps = "toggle";
