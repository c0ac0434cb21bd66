/*
 * Registers QuitProbe as a QML singleton wired at creation to its engine's quit signal. Each
 * Qt.quit() call then raises quitCount by one and notifies bindings.
 */
#include "quitprobe.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

void registerQuitProbe()
{
    qmlRegisterSingletonType<QuitProbe>(
        "Countproof.Testing", 1, 0, "QuitProbe",
        [](QQmlEngine *engine, QJSEngine *) -> QObject * {
            auto *probe = new QuitProbe();
            // The connection is made per engine, so a probe counts only requests from the engine
            // that created it.
            QObject::connect(engine, &QQmlEngine::quit, probe, &QuitProbe::recordQuit);
            return probe;
        });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerQuitProbe)

void QuitProbe::recordQuit()
{
    ++m_quitCount;
    emit quitCountChanged();
}
