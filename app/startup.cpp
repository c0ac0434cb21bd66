#include "startup.h"

#include "qmlsingleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickStyle>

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

QString pluginFolder()
{
    return QStringLiteral(COUNTPROOF_PLUGIN_DIR);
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

} // namespace Startup
