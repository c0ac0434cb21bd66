#pragma once

#include <QByteArray>
#include <QScopedPointer>
#include <QString>

class QFile;
class QTemporaryFile;

// Replaces a file in one step: the bytes go into a temporary file beside the
// target, which is flushed, synced and renamed over the target only when all
// of it reached the disk. On any failure the target keeps its earlier bytes
// and the temporary file is removed. Unlike QSaveFile, whose commit() renames
// an empty file over the target when its final flush fails (a full disk and
// a write that fit into its buffer), every step here is checked.
//
// Temporary files are named "<target name>.countproof-unsaved-XXXXXX", so a
// leftover of a killed process is plainly ours.
class AtomicFile
{
public:
    enum LinkPolicy {
        // A link at the target is replaced by the new file, never followed:
        // for files in our own folders, where a link is planted, not chosen.
        ReplaceLink,
        // A link at the target is followed and the file it ends at is
        // replaced: for a path the user chose.
        FollowLink,
    };

    AtomicFile(const QString &path, LinkPolicy links);
    ~AtomicFile();

    // Creates the temporary file. False with errorString() set on failure.
    bool open();

    // The temporary file, open for writing once open() succeeded.
    QFile &device();

    // Writes all of `data`; false with errorString() set on failure.
    bool write(const QByteArray &data);

    // Flushes, syncs and renames the temporary file over the target. False
    // with errorString() set on failure; the target is then untouched.
    bool commit();

    // What failed, naming the file: "Cannot save <path>: <reason>".
    QString errorString() const { return m_error; }

    // The target path after following links (FollowLink) or as given.
    QString targetPath() const { return m_target; }

    // The infix of temporary file names, and whether a file name is one.
    static QString unsavedInfix();
    static bool isUnsavedName(const QString &fileName);

private:
    bool fail(const QString &reason);

    QString m_target;
    LinkPolicy m_links;
    QScopedPointer<QTemporaryFile> m_file;
    QString m_error;
};

// The usual use in one call: "" on success, else the error text.
QString writeFileAtomically(const QString &path, const QByteArray &data, AtomicFile::LinkPolicy links);
