#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The private folder of one running program that holds its recording store:
// "countproof-<pid>-XXXXXX" in the temporary-files location, made with mode
// 0700 by mkdtemp (so it is new, ours and no link), removed with this object.
// The store itself is the folder "recording" inside it, laid out as the
// playback cell expects. Two copies of the program, or two users, never
// share a store, and no one else can plant anything inside it.
class RecordingStoreFolder
{
public:
    // Makes the folder under `tempLocation`, after removing the folders that
    // programs of this user left there when they were killed.
    explicit RecordingStoreFolder(const QString &tempLocation);
    ~RecordingStoreFolder();

    bool isValid() const;

    // "<private folder>/recording"; "" when the folder could not be made.
    QString recordingPath() const;

    // Why the folder could not be made, naming the temporary-files
    // location; "" when it was made.
    QString errorString() const { return m_error; }

    // The private folders under `tempLocation` whose program has ended: our
    // own real folders (not links) named after a process that no longer
    // runs. Returns how many were removed.
    static int removeStale(const QString &tempLocation);

    // Whether the private folder around `recordingPath` is still the one
    // made for it: a real folder (no link) of this user that only this user
    // may enter. A folder removed meanwhile (by a clean-up of the
    // temporary folder) and made again by someone else is not.
    static bool isIntact(const QString &recordingPath);

    static QString namePrefix();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
};
