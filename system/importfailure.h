#pragma once

#include <QString>

// Why a recording could not be imported, in the words the user reads in the
// "Damaged video" dialog and in the log.
namespace ImportFailure {

extern const char *const Unreadable;   // missing, not a regular file, no permission
extern const char *const NotARecording;
extern const char *const CutShort;     // the file ends before its boxes do
extern const char *const Damaged;      // reading stopped inside a complete file
extern const char *const NoVideo;
extern const char *const NotStored;    // the recording store could not list it

// Why the media reader refused to open `localPath`: it cannot be read, it is
// cut short, or it is no camera recording at all.
QString whyUnopenable(const QString &localPath);

// Why reading stopped before the end of a file that did open.
QString whyReadingStopped(const QString &localPath);

// True when the top-level boxes of `localPath` look like an ISO media file
// and the last of them reaches past the end of the file.
bool endsBeforeItsBoxes(const QString &localPath);

} // namespace ImportFailure
