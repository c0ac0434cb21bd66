#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// QML singleton `ValidationSession` (Tallyscope.system 1.0): the file side of
// keeping a manual validation across crashes. One session file per set of
// recordings, in the application's data folder, named from a digest of the
// recordings' paths, sizes and modification times. The contents are the
// caller's JSON text; this class only names, reads, writes and removes.
class ValidationSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    // Session files bigger than this are refused unread.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;

    explicit ValidationSession(QObject *parent = nullptr);

    // The application's data folder, where the session files live.
    QString folder() const;

    // {key, recordings}: the recordings as [{path, size, modified}] sorted by
    // path (absolute path, bytes, modification time in ms since the epoch;
    // -1 for a file that cannot be seen), and the key that names their
    // session: the SHA-256 of those identities in hex. The order in which
    // the files were chosen does not change the key.
    Q_INVOKABLE QVariantMap identify(const QStringList &paths) const;

    // The path of the session file of `key`, "" for a key that is not one.
    Q_INVOKABLE QString filePath(const QString &key) const;

    // The session file's text; "" when there is none. An unreadable, empty or
    // oversized file, or anything but a regular file (a FIFO is never waited
    // on), also gives "", with a warning in the log.
    Q_INVOKABLE QString read(const QString &key) const;

    // Replaces the session file with `text` (UTF-8) in one step: a crash in
    // the middle of a write or a full disk leaves the previous file whole. A
    // link in the file's place is replaced, never written through. Returns
    // "" on success, else the error text, which names the file.
    Q_INVOKABLE QString save(const QString &key, const QString &text);

    // Removes the session file; true when none is left.
    Q_INVOKABLE bool remove(const QString &key);

    // Removes the session files not modified for `days` days, and leftovers
    // of interrupted writes not modified for ten minutes; returns how many
    // were removed.
    Q_INVOKABLE int removeOlderThan(int days);

private:
    // Test hook COUNTPROOF_SESSION_WRITE_FAULT="N:B": the N-th save of this
    // process writes B bytes and then kills the process, as a power cut
    // would in the middle of a write.
    int m_faultSave = 0;
    qint64 m_faultBytes = 0;
    int m_saves = 0;
};
