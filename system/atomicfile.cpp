#include "atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The file at the end of a chain of links; the path itself when it is none
// or the chain does not end (as QSaveFile resolves it).
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

} // namespace

AtomicFile::AtomicFile(const QString &path, LinkPolicy links)
    : m_target(links == FollowLink ? followLinks(path) : path), m_links(links)
{
}

AtomicFile::~AtomicFile() = default;

QString AtomicFile::unsavedInfix()
{
    return QStringLiteral(".countproof-unsaved-");
}

bool AtomicFile::isUnsavedName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("\\.countproof-unsaved-[A-Za-z0-9]{6,}$"));
    return pattern.match(fileName).hasMatch();
}

bool AtomicFile::fail(const QString &reason)
{
    m_error = QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(m_target), reason);
    if (m_file) {
        // Removes it: autoRemove is still on.
        m_file.reset();
    }
    return false;
}

bool AtomicFile::open()
{
    const QFileInfo target(m_target);
    // A link that stands for a folder is replaced like any other link.
    if (target.isDir() && !(m_links == ReplaceLink && target.isSymLink()))
        return fail(QStringLiteral("Is a folder"));
    // QTemporaryFile creates its file exclusively, so nothing planted under
    // its name is followed or reused.
    m_file.reset(new QTemporaryFile(target.absolutePath() + QLatin1Char('/') + target.fileName()
                                    + unsavedInfix() + QStringLiteral("XXXXXX")));
    if (!m_file->open())
        return fail(m_file->errorString());
    // The temporary file is private (0600). A file the user chose keeps the
    // permissions of the one it replaces, or gets the usual ones.
    if (m_links == FollowLink) {
        const QFileDevice::Permissions usual = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        m_file->setPermissions(target.exists() ? target.permissions() : usual);
    }
    return true;
}

QFile &AtomicFile::device()
{
    return *m_file;
}

bool AtomicFile::write(const QByteArray &data)
{
    if (!m_file)
        return false;
    if (m_file->write(data) != data.size())
        return fail(m_file->errorString());
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file)
        return false;
    // Small writes sit in QFile's buffer until here: a full disk shows only
    // in this flush.
    if (!m_file->flush())
        return fail(m_file->errorString());
#ifdef Q_OS_UNIX
    if (::fsync(m_file->handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    const QString temporary = m_file->fileName();
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        return fail(m_file->errorString());
    // rename(2) replaces the directory entry: a link at the target is
    // replaced, not followed, and readers see the old or the new file whole.
#ifdef Q_OS_WIN
    // rename() there refuses an existing target.
    if (!MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(temporary).utf16()),
                     reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_target).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(QStringLiteral("Cannot replace the file"));
#else
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

QString writeFileAtomically(const QString &path, const QByteArray &data, AtomicFile::LinkPolicy links)
{
    AtomicFile file(path, links);
    if (file.open() && file.write(data) && file.commit())
        return QString();
    return file.errorString();
}
