/*
 * Registers ProgramHost as a QML singleton bound to the engine that creates it. Tests use it to
 * stamp the version the way the host does, and to clear the remembered Preferences and Window
 * settings groups.
 */
#include "programhost.h"

#include "startup.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QSettings>

namespace {

void registerProgramHost()
{
    qmlRegisterSingletonType<ProgramHost>(
        "Countproof.Testing", 1, 0, "ProgramHost",
        [](QQmlEngine *engine, QJSEngine *) -> QObject * { return new ProgramHost(engine); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerProgramHost)

void ProgramHost::finishLoading()
{
    Startup::stampVersion(m_engine);
}

void ProgramHost::forgetRememberedSettings()
{
    QSettings settings;
    // Each remove drops a whole group; sync writes at once, so a program started next reads the
    // cleared settings.
    settings.remove(QStringLiteral("Preferences"));
    settings.remove(QStringLiteral("Window"));
    settings.sync();
}
