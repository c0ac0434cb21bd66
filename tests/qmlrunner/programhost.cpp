#include "programhost.h"

#include "startup.h"

#include <QCoreApplication>
#include <QQmlEngine>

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
