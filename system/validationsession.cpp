#include "validationsession.h"

#include "atomicfile.h"
#include "qmltypes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString filePrefix = QStringLiteral("validation-");
const QString fileSuffix = QStringLiteral(".json");

// A session write takes milliseconds; a leftover of one this old was left
// by a process that died.
const int staleWriteSeconds = 10 * 60;

bool isKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(key).hasMatch();
}

// Opens `path` for reading into `file` when it is a regular file; else
// returns why not. A FIFO or a device in its place must not block the GUI
// thread in open() or read(): the file is opened without waiting and looked
// at through the open handle before anything is read.
QString openRegularFile(const QString &path, QFile *file)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("is not a regular file");
    }
    // Reads of a regular file never wait anyway; plain blocking reads keep
    // QFile's reading simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file->errorString();
    }
    return QString();
#else
    if (!QFileInfo(path).isFile())
        return QStringLiteral("is not a regular file");
    if (!file->open(QIODevice::ReadOnly))
        return file->errorString();
    return QString();
#endif
}

// The name by which a recording is known in its session. A file whose name
// the locale cannot decode is opened through a link with a readable name in
// a folder of the running program, a new one each run; such a link is known
// by the bytes of the file it points to, so that its validation can be
// resumed in the next run. The "raw:" form cannot be mistaken for a path,
// and bytes outside printable ASCII (and "%") are written as %XX.
QString identityPath(const QFileInfo &info)
{
    const QString path = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_UNIX
    if (!info.isSymLink())
        return path;
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return path;
    const QByteArray target(resolved);
    std::free(resolved);
    if (QFile::encodeName(QFile::decodeName(target)) == target)
        return path;
    return QStringLiteral("raw:") + QString::fromLatin1(target.toPercentEncoding("/-._~!$&'()*+,;=:@"));
#else
    return path;
#endif
}

} // namespace

void registerValidationSessionTypes()
{
    qmlRegisterSingletonType<ValidationSession>(
            "Tallyscope.system", 1, 0, "ValidationSession",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new ValidationSession(); });
}

ValidationSession::ValidationSession(QObject *parent) : QObject(parent)
{
    const QByteArray fault = qgetenv("COUNTPROOF_SESSION_WRITE_FAULT");
    const QList<QByteArray> parts = fault.split(':');
    if (parts.size() == 2) {
        m_faultSave = parts[0].toInt();
        m_faultBytes = parts[1].toLongLong();
    }
}

QString ValidationSession::folder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QVariantMap ValidationSession::identify(const QStringList &paths) const
{
    struct Identity
    {
        QString path;
        qint64 size;
        qint64 modified;
    };
    QVector<Identity> identities;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const bool seen = info.exists();
        identities.append({ identityPath(info), seen ? info.size() : -1,
                            seen ? info.lastModified().toMSecsSinceEpoch() : -1 });
    }
    std::sort(identities.begin(), identities.end(),
              [](const Identity &a, const Identity &b) { return a.path < b.path; });

    QCryptographicHash digest(QCryptographicHash::Sha256);
    QVariantList recordings;
    for (const Identity &identity : identities) {
        // One line per file; a path cannot hold a line feed on the platforms
        // that matter here, and its length keeps the fields apart anyway.
        digest.addData(QStringLiteral("%1\t%2\t%3\t%4\n")
                               .arg(identity.path.size())
                               .arg(identity.path)
                               .arg(identity.size)
                               .arg(identity.modified)
                               .toUtf8());
        recordings.append(QVariantMap{ { QStringLiteral("path"), identity.path },
                                       { QStringLiteral("size"), identity.size },
                                       { QStringLiteral("modified"), identity.modified } });
    }
    return QVariantMap{ { QStringLiteral("key"), QString::fromLatin1(digest.result().toHex()) },
                        { QStringLiteral("recordings"), recordings } };
}

QString ValidationSession::filePath(const QString &key) const
{
    if (!isKey(key))
        return QString();
    return folder() + QLatin1Char('/') + filePrefix + key + fileSuffix;
}

QString ValidationSession::read(const QString &key) const
{
    const QString path = filePath(key);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();

    QFile file(path);
    const QString refused = openRegularFile(path, &file);
    if (!refused.isEmpty()) {
        qWarning().noquote() << "Validation session ignored:" << path << refused;
        return QString();
    }
    if (file.size() > maxFileSize) {
        qWarning().noquote() << "Validation session ignored:" << path
                             << QStringLiteral("is too large (%1 bytes)").arg(file.size());
        return QString();
    }
    // Read at most one byte past the limit: a file that grows meanwhile (or
    // a device that reports no size) cannot make us read without end.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) {
        qWarning().noquote() << "Validation session ignored:" << path << "is too large";
        return QString();
    }
    if (bytes.isEmpty()) {
        qWarning().noquote() << "Validation session ignored:" << path << "is empty";
        return QString();
    }
    // With the size: Qt 5's QByteArray overload stops at the first NUL, and a
    // binary file must reach the parser (and its warning) whole.
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

QString ValidationSession::save(const QString &key, const QString &text)
{
    const QString path = filePath(key);
    if (path.isEmpty())
        return QStringLiteral("Not a session key: ") + key;
    if (!QDir().mkpath(folder()))
        return QStringLiteral("Cannot create the folder ") + folder();

    ++m_saves;
    // Our own file in our own folder: a link found there was planted, and
    // is replaced rather than written through.
    AtomicFile file(path, AtomicFile::ReplaceLink);
    if (!file.open())
        return file.errorString();
    const QByteArray data = text.toUtf8();

    if (m_faultSave == m_saves) {
        file.device().write(data.left(int(std::min<qint64>(m_faultBytes, data.size()))));
        file.device().flush();
        qWarning("Validation session: write fault injected, the process ends now");
        std::raise(SIGKILL);
    }

    if (!file.write(data) || !file.commit())
        return file.errorString();
    return QString();
}

bool ValidationSession::remove(const QString &key)
{
    const QString path = filePath(key);
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path))
        return true;
    if (QFile::remove(path))
        return true;
    qWarning().noquote() << "Validation session: cannot remove" << path;
    return false;
}

int ValidationSession::removeOlderThan(int days)
{
    QDir dir(folder());
    if (!dir.exists())
        return 0;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-days);
    int removed = 0;
    // The session files and the temporary files of writes that never
    // finished ("<name>.XXXXXX" beside them).
    const QFileInfoList entries = dir.entryInfoList(
            { filePrefix + QLatin1Char('*') + fileSuffix + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    // A leftover of a write is stale once no write can still be running:
    // another copy of the program may be writing one this moment.
    const QDateTime staleLimit = QDateTime::currentDateTimeUtc().addSecs(-staleWriteSeconds);
    for (const QFileInfo &entry : entries) {
        const bool leftover = AtomicFile::isUnsavedName(entry.fileName());
        if (entry.lastModified() >= (leftover ? staleLimit : limit))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
        else
            qWarning().noquote() << "Validation session: cannot remove" << entry.absoluteFilePath();
    }
    return removed;
}
