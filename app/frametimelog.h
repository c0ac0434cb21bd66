#pragma once

#include <QObject>

// When the environment variable COUNTPROOF_FRAME_LOG names a file, appends
// one line per frame that each top-level Qt Quick window shows: the time of
// the swap since the log started, the time since the window's previous
// swap, and the time from the start of the frame's synchronisation to its
// swap, all in milliseconds. For measuring the window's pace; off unless
// asked for.
namespace FrameTimeLog {
void attachIfRequested(QObject *owner);
}
