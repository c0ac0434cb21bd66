#include "file.h"

#include "atomicfile.h"
#include "qmltypes.h"
#include "shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString firstLocation(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::standardLocations(location).value(0);
}

// The remembered folder, else the movies folder, else home: the first that
// exists. The dialog takes a folder that does not exist for a file name and
// types it into its name field.
QString openStartFolder(const QString &dir)
{
    const QStringList candidates = {dir, firstLocation(QStandardPaths::MoviesLocation), QDir::homePath()};
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

} // namespace

void registerFileTypes()
{
    qmlRegisterSingletonType<File>("Tallyscope.system", 1, 0, "File",
                                   [](QQmlEngine *, QJSEngine *) -> QObject * { return new File(); });
}

File::File(QObject *parent) : QObject(parent) {}

QString File::lastOpenVideoFilder() const
{
    return m_lastOpenVideoFolder;
}

QString File::getOpenVideoFileName(const QString &caption, const QString &dir, const QString &filter)
{
    const QString path = QFileDialog::getOpenFileName(nullptr, caption, openStartFolder(dir), filter);
    if (!path.isEmpty()) {
        m_lastOpenVideoFolder = path;
        emit lastOpenVideoFolderChanged();
    }
    return path;
}

QStringList File::getOpenVideoFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    const QStringList paths = QFileDialog::getOpenFileNames(nullptr, caption, openStartFolder(dir), filter);
    if (!paths.isEmpty()) {
        m_lastOpenVideoFolder = Shell::dirname(paths.first());
        emit lastOpenVideoFolderChanged();
    }
    return paths;
}

QString File::getSaveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, dir, filter);
}

QString File::prepareDefaultExportFolder()
{
    const QString folder = Shell::realpathJoin(firstLocation(QStandardPaths::DocumentsLocation),
                                               QStringLiteral("Validation result"));
    Shell::mkdir(QStringLiteral("-p"), folder);
    return folder;
}

QString File::save(const QString &file, const QString &content)
{
    // Written beside the target and renamed over it on success, so a failed
    // export (a full disk included) never destroys an earlier one or leaves
    // half a file. The user chose the path: a link there is followed.
    return writeFileAtomically(Shell::realpathStrip(file), content.toUtf8(), AtomicFile::FollowLink);
}

QString File::pwd()
{
    return Shell::pwd();
}

QString File::pwdUrl()
{
    return QUrl::fromLocalFile(Shell::pwd()).toString();
}

QString File::applicationDirPath()
{
    return QCoreApplication::applicationDirPath();
}
