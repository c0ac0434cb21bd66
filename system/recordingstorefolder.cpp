/*
 * Gives one running program a private temporary folder for its recording store. The constructor
 * first calls removeStale to delete folders that dead processes of this user left behind, then has
 * QTemporaryDir make "countproof-<pid>-XXXXXX". The folder is deleted together with the object.
 * recordingPath names the "recording" folder inside it, and isIntact later checks that the
 * surrounding folder still has the owner and permissions it was made with.
 */
#include "recordingstorefolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
bool processRuns(qint64 pid)
{
    // Signal 0 only tests whether the process exists. EPERM means it exists under another user, so
    // only ESRCH counts as gone.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}
#endif

} // namespace

QString RecordingStoreFolder::namePrefix()
{
    return QStringLiteral("countproof-");
}

RecordingStoreFolder::RecordingStoreFolder(const QString &tempLocation)
{
    removeStale(tempLocation);
    // QTemporaryDir replaces XXXXXX with six random characters, which is the form the pattern in
    // removeStale expects.
    m_dir.reset(new QTemporaryDir(QDir(tempLocation).filePath(
            namePrefix() + QStringLiteral("%1-XXXXXX").arg(QCoreApplication::applicationPid()))));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("Cannot create the recording store in %1: %2")
                          .arg(QDir::toNativeSeparators(tempLocation), m_dir->errorString());
        qWarning().noquote() << m_error;
    }
}

RecordingStoreFolder::~RecordingStoreFolder() = default;

bool RecordingStoreFolder::isValid() const
{
    return m_dir->isValid();
}

QString RecordingStoreFolder::recordingPath() const
{
    return m_dir->isValid() ? m_dir->filePath(QStringLiteral("recording")) : QString();
}

bool RecordingStoreFolder::isIntact(const QString &recordingPath)
{
#ifdef Q_OS_UNIX
    struct stat info;
    const QByteArray folder = QFile::encodeName(QFileInfo(recordingPath).path());
    // Mode & 0077 being zero means group and others have no permission bits at all.
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & 0077) == 0;
#else
    return QFileInfo(QFileInfo(recordingPath).path()).isDir();
#endif
}

int RecordingStoreFolder::removeStale(const QString &tempLocation)
{
#ifdef Q_OS_UNIX
    static const QRegularExpression pattern(QStringLiteral("^countproof-([0-9]+)-[A-Za-z0-9]{6}$"));
    const QDir temp(tempLocation);
    int removed = 0;
    const QStringList names = temp.entryList({namePrefix() + QLatin1Char('*')},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = temp.filePath(name);
        struct stat info;
        // Only a real folder of this user: never a link, never another's.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // A folder named after our own pid is skipped even when it is not our folder, so a folder
        // left with a reused pid is never removed by this process.
        if (pid == QCoreApplication::applicationPid() || processRuns(pid))
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
#else
    Q_UNUSED(tempLocation)
    return 0;
#endif
}
