#include "startup.h"

#include "keyrepeatguard.h"
#include "qmlsingleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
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
    QCoreApplication::setApplicationVersion(QStringLiteral(COUNTPROOF_VERSION));
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
}

void chooseSceneGraphBackend()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        return;
    QOpenGLContext probe;
    if (!probe.create()) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qWarning().noquote() << "No OpenGL context can be made: Qt Quick renders in software";
        return;
    }
    // An OpenGL that rasterises on the CPU (Mesa's llvmpipe on a machine
    // without a GPU driver) redraws the whole window for every video frame;
    // Qt Quick's own software renderer redraws only what changed, at a
    // fraction of the CPU.
    const QString renderer = openGLRenderer(&probe);
    if (!isSoftwareRasterizer(renderer))
        return;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qWarning().noquote() << "OpenGL draws in software (" + renderer + "): Qt Quick renders in software";
}

QString openGLRenderer(QOpenGLContext *context)
{
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return QString();
    const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context->doneCurrent();
    return renderer;
}

bool isSoftwareRasterizer(const QString &renderer)
{
    static const char *const names[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    for (const char *name : names) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString pluginFolder()
{
    // An installed program takes the copy installed beside it, even where
    // the build folder it was made in still exists; the program in the build
    // folder has none beside it and takes the build's.
    const QString built = QStringLiteral(COUNTPROOF_PLUGIN_DIR);
    if (!QCoreApplication::instance())
        return built;
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../lib/countproof/plugins"));
    return QFileInfo(installed).isDir() ? installed : built;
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
    // A held counting key counts one person, whatever the platform's repeat.
    KeyRepeatGuard::install(engine);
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
