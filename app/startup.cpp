#include "startup.h"

#include "qmlsingleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QtDebug>

namespace Startup {

void prepareProcess()
{
    // Compiled documents must come from the resources, never a stale cache.
    qputenv("QML_DISABLE_DISK_CACHE", "true");
    QQuickStyle::setStyle("Material");
    QCoreApplication::setOrganizationName("Arvelo");
    QCoreApplication::setOrganizationDomain("arvelo.example");
    QCoreApplication::setApplicationName("Countproof");
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
}

void chooseSceneGraphBackend()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        return;
    QOpenGLContext probe;
    if (probe.create())
        return;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qWarning().noquote() << "No OpenGL context can be made: Qt Quick renders in software";
}

QString pluginFolder()
{
    // The build machine's folder; an installed program that runs where that
    // folder is gone takes the copy installed beside it.
    const QString built = QStringLiteral(COUNTPROOF_PLUGIN_DIR);
    if (QFileInfo(built).isDir() || !QCoreApplication::instance())
        return built;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/countproof/plugins"));
}

void addLibraryPaths()
{
    QCoreApplication::addLibraryPath(QDir::currentPath());
    QCoreApplication::addLibraryPath(pluginFolder());
}

void configureEngine(QQmlEngine *engine, QObject *selectorParent)
{
    new QQmlFileSelector(engine, selectorParent);
    engine->addImportPath(QDir::currentPath());
    engine->addImportPath(QStringLiteral("qrc:///"));
    engine->addImportPath(pluginFolder());
}

void stampVersion(QQmlEngine *engine)
{
    if (QObject *provider = findQmlSingleton(engine, "Tallyscope.store", 1, 0, "StoreProvider"))
        provider->setProperty("version", QStringLiteral("v1.0.0.23"));
}

QStringList commandLineFiles(const QStringList &arguments)
{
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        files << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return files;
}

} // namespace Startup
