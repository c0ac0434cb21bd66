/*
 * Implements the Shell helpers on QDir, QFileInfo and QStandardPaths. realpathStrip turns URLs
 * into local paths and relative paths into absolute ones, then the local normalise collapses
 * repeated slashes, "." and ".."; dirname and basename only split text and never touch the disk.
 * find walks folders breadth-first. rm matches a wildcard against the entries of one folder and
 * skips the root and standard locations. Failures are printed through warn and returned as false.
 */
#include "shell.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

void warn(const QString &text)
{
    qWarning().noquote() << text;
}

// A path made only of "/" (or empty) is the root; otherwise trailing "/" go.
QString stripTrailingSlashes(const QString &path)
{
    // Walks back over trailing slashes: "a//" stops at 1 and gives "a", while "///" and "" reach 0
    // and give "/".
    int end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return end == 0 ? QStringLiteral("/") : path.left(end);
}

bool isDrive(const QString &part)
{
    // Only a letter followed by a colon, such as "C:", counts as a drive; "CD:" does not.
    return part.size() == 2 && part.at(0).isLetter() && part.at(1) == QLatin1Char(':');
}

// "C:/x" is absolute whatever the platform, so drive paths read from file
// URLs come out the same everywhere.
bool isAbsolute(const QString &path)
{
    return !QDir::isRelativePath(path) || (path.size() >= 2 && isDrive(path.left(2)));
}

QString normalise(const QString &path)
{
    QString collapsed = path;
    // Runs of slashes collapse first, so "a//b" splits into "a" and "b" with no empty part between
    // them.
    collapsed.replace(QRegularExpression(QStringLiteral("/+")), QStringLiteral("/"));

    QStringList kept;
    const QStringList parts = collapsed.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        // ".." drops the last kept part and is ignored when none is left, so "/.." ends as "/".
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    // Example: "/a//b/../c/" keeps "", "a", "c" and a trailing "", loses the leading "" here,
    // joins to "a/c/", gets its slash back below and ends as "/a/c".
    while (!kept.isEmpty() && kept.first().isEmpty())
        kept.removeFirst();

    // A drive path written with a leading slash ("/C:/x", as file URLs give
    // it) loses the slash; any other rooted path keeps it.
    QString joined = kept.join(QLatin1Char('/'));
    if (collapsed.startsWith(QLatin1Char('/')) && (kept.isEmpty() || !isDrive(kept.first())))
        joined.prepend(QLatin1Char('/'));
    return stripTrailingSlashes(joined);
}

QRegularExpression wildcard(const QString &pattern)
{
    // wildcardToRegularExpression anchors the pattern to the whole name, so "*.txt" matches
    // "notes.TXT" but not "notes.txt.bak".
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

// The root and every standard location: rm never removes these themselves.
QStringList preservedLocations()
{
    QStringList locations{QStringLiteral("/")};
    // Steps through each enum value from DesktopLocation to AppConfigLocation; paths are cleaned
    // so they compare equal to the cleaned entry paths rm checks.
    for (int kind = QStandardPaths::DesktopLocation; kind <= QStandardPaths::AppConfigLocation; ++kind) {
        const QStringList paths =
            QStandardPaths::standardLocations(static_cast<QStandardPaths::StandardLocation>(kind));
        for (const QString &path : paths)
            locations.append(QDir::cleanPath(path));
    }
    return locations;
}

} // namespace

namespace Shell {

QString realpathStrip(const QString &path)
{
    QString local = path;
    const QUrl url(path, QUrl::TolerantMode);
    if (url.scheme() == QLatin1String("file")) {
        local = url.path(QUrl::FullyDecoded);
        if (!url.host().isEmpty())
            return QStringLiteral("//") + url.host() + local;
    } else if (url.scheme() == QLatin1String("qrc")) {
        // A qrc URL becomes a resource path: "qrc:/img/a.png" gives ":/img/a.png".
        local = QLatin1Char(':') + url.path();
    }

    // Network paths written with either kind of slash keep their double leading slash and only
    // have backslashes turned into "/".
    if (local.startsWith(QLatin1String("\\\\")) || local.startsWith(QLatin1String("//")))
        return local.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // Relative paths are resolved against the current working directory, so the same text gives
    // another result after the process changes folder.
    if (!isAbsolute(local))
        local = QDir::currentPath() + QLatin1Char('/') + local;
    return normalise(local);
}

QString realpathJoin(const QString &base, const QString &sub)
{
    if (sub.isEmpty())
        return realpathStrip(base);
    // A sub beginning with "/" is appended as it is, and normalise collapses the double slash:
    // "/a/" plus "/b" gives "/a/b".
    if (sub.startsWith(QLatin1Char('/')))
        return realpathStrip(base + sub);
    return realpathStrip(base + QLatin1Char('/') + sub);
}

QString dirname(const QString &path)
{
    QStringList parts = stripTrailingSlashes(path).split(QLatin1Char('/'));
    // One part means there is no slash, so the folder is "."; "/x" splits into "" and "x", and the
    // empty remainder becomes "/".
    if (parts.size() == 1)
        return QStringLiteral(".");
    parts.removeLast();
    // "a//b" has the folder "a", not "a/".
    return stripTrailingSlashes(parts.join(QLatin1Char('/')));
}

QString basename(const QString &path)
{
    const QString stripped = stripTrailingSlashes(path);
    if (stripped == QLatin1String("/"))
        return stripped;
    return stripped.mid(stripped.lastIndexOf(QLatin1Char('/')) + 1);
}

QString pwd()
{
    return QDir::currentPath();
}

QStringList find(const QString &root, const QString &nameFilter)
{
    // The walk uses the absolute form of the root, while the results are spelled again below with
    // the caller's text.
    const QString absoluteRoot = QFileInfo(realpathStrip(root)).absoluteFilePath();
    const QRegularExpression pattern = wildcard(nameFilter);
    auto matches = [&](const QString &name) {
        return nameFilter.isEmpty() || pattern.match(name).hasMatch();
    };
    // Results keep the caller's spelling of the root.
    auto spelled = [&](const QString &absolutePath) {
        return absolutePath.startsWith(absoluteRoot) ? root + absolutePath.mid(absoluteRoot.size())
                                                     : absolutePath;
    };

    QStringList results;
    // The root itself comes first in the results when the filter is empty or matches an empty
    // name.
    if (matches(QString()))
        results.append(root);

    QQueue<QString> folders;
    folders.enqueue(absoluteRoot);
    while (!folders.isEmpty()) {
        // Each folder's entries come sorted by name ignoring case, and folders are visited in the
        // order found, so every entry one level down comes before any deeper one.
        const QFileInfoList entries =
            QDir(folders.dequeue()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                  QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &entry : entries) {
            // Linked folders are listed but not entered: a link back to an
            // ancestor would otherwise never end the walk.
            if (entry.isDir() && !entry.isSymLink())
                folders.enqueue(entry.absoluteFilePath());
            if (matches(entry.fileName()))
                results.append(spelled(entry.absoluteFilePath()));
        }
    }
    return results;
}

bool mkdir(const QString &options, const QString &path)
{
    QCommandLineParser parser;
    const QCommandLineOption parents(QStringLiteral("p"));
    parser.addOption(parents);
    // The parser expects a program name first, hence "mkdir"; an unknown option such as "-x" fails
    // here with the parser's error text.
    if (!parser.parse({QStringLiteral("mkdir"), options})) {
        warn(QStringLiteral("mkdir: %1").arg(parser.errorText()));
        return false;
    }

    if (parser.isSet(parents))
        return QDir().mkpath(path);

    if (QFileInfo::exists(path)) {
        warn(QStringLiteral("mkdir: %1: File exists").arg(path));
        return false;
    }
    // Without -p only the last component is created inside its dirname, so a missing parent makes
    // this fail.
    return QDir(dirname(path)).mkdir(basename(path));
}

bool rm(const QString &path, bool recursive, bool verbose, bool force)
{
    if (path.isEmpty()) {
        warn(QStringLiteral("rm: it do not accept empty argument"));
        return false;
    }

    const QString stripped = stripTrailingSlashes(path);
    const QString folder = dirname(stripped);
    const QString namePattern = basename(stripped);

    const QRegularExpression pattern = wildcard(namePattern);
    QFileInfoList matched;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (pattern.match(entry.fileName()).hasMatch())
            matched.append(entry);
    }

    if (matched.isEmpty()) {
        // With force, finding no match counts as success and prints nothing.
        if (force)
            return true;
        warn(QStringLiteral("rm: %1: No such file or directory").arg(namePattern));
        return false;
    }

    const QStringList preserved = preservedLocations();
    bool result = true;
    for (const QFileInfo &entry : matched) {
        const QString absolutePath = entry.absoluteFilePath();
        // A preserved match is warned about and skipped but does not make the result false.
        if (preserved.contains(QDir::cleanPath(absolutePath))) {
            warn(QStringLiteral("rm: %1: is a preserved directory").arg(absolutePath));
            continue;
        }
        // A link is removed itself, never the folder it points to.
        if (!entry.isDir() || entry.isSymLink()) {
            if (verbose)
                qDebug().noquote() << absolutePath;
            // A failure sets the result to false, but the loop still goes on to the remaining
            // matches.
            if (!QFile::remove(absolutePath)) {
                warn(QStringLiteral("rm: %1: can not remove the file").arg(entry.fileName()));
                result = false;
            }
        } else if (!recursive) {
            warn(QStringLiteral("rm: %1: is a directory").arg(entry.fileName()));
            result = false;
        } else {
            if (verbose)
                qDebug().noquote() << absolutePath;
            if (!QDir(absolutePath).removeRecursively()) {
                warn(QStringLiteral("rm: %1: can not remove the directory").arg(absolutePath));
                result = false;
            }
        }
    }
    return result;
}

} // namespace Shell
