/*
 * Registers FileFixtures as a QML singleton offering file-system helpers for tests. Each helper
 * reports success as a bool taken from the Qt or POSIX call it wraps, and modified returns -1 for
 * a missing path.
 */
#include "filefixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void registerFileFixtures()
{
    qmlRegisterSingletonType<FileFixtures>(
        "Countproof.Testing", 1, 0, "FileFixtures",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new FileFixtures(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerFileFixtures)

bool FileFixtures::copy(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    // The target is truncated, so a copy never keeps bytes from an older, longer file.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = in.readAll();
    // The whole file is read into memory, and a short write counts as failure.
    return out.write(bytes) == bytes.size();
}

bool FileFixtures::setModified(const QString &path, double msecsSinceEpoch)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // The file must be open to set its time. Milliseconds are truncated to a whole qint64 and read
    // as UTC.
    return file.setFileTime(QDateTime::fromMSecsSinceEpoch(qint64(msecsSinceEpoch), Qt::UTC),
                            QFileDevice::FileModificationTime);
}

double FileFixtures::modified(const QString &path) const
{
    const QFileInfo info(path);
    return info.exists() ? double(info.lastModified().toMSecsSinceEpoch()) : -1;
}

bool FileFixtures::remove(const QString &path)
{
    return QFile::remove(path);
}

bool FileFixtures::makeFifo(const QString &path)
{
    // Fails if the path already exists. The mode 0600 is further reduced by the process umask.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool FileFixtures::makeFolder(const QString &path)
{
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    return QDir().mkpath(path);
}

bool FileFixtures::removeFolder(const QString &path)
{
    // rmdir removes only an empty folder.
    return QDir().rmdir(path);
}

bool FileFixtures::hardLink(const QString &source, const QString &target)
{
    // Fails when the target already exists.
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}
