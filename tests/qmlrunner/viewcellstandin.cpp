#include "viewcellstandin.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

void registerViewCellStandIn()
{
    qmlRegisterType<ViewCellStandIn>("Countproof.Testing", 1, 0, "ViewCellStandIn");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerViewCellStandIn)

ViewCellStandIn::ViewCellStandIn(QObject *parent)
    : QObject(parent)
{
}

void ViewCellStandIn::Play()
{
    // Captures the bound start time at the moment of the call, before the state changes.
    m_playStarts.append(m_startTimestamp);
    record(QStringLiteral("Play"));
    setPlayState(0);
}

void ViewCellStandIn::Pause()
{
    record(QStringLiteral("Pause"));
    setPlayState(2);
}

void ViewCellStandIn::Stop()
{
    record(QStringLiteral("Stop"));
    setPlayState(1);
}

void ViewCellStandIn::NextFrame()
{
    // Stepping forward leaves the play state as it is, unlike PreviousFrame, which pauses.
    record(QStringLiteral("NextFrame"));
}

void ViewCellStandIn::PreviousFrame()
{
    record(QStringLiteral("PreviousFrame"));
    setPlayState(2);
}

void ViewCellStandIn::clearCalls()
{
    m_calls.clear();
    m_playStarts.clear();
    emit callsChanged();
}

void ViewCellStandIn::present(double timestamp)
{
    m_cameraTime = timestamp;
    emit cameraTimeChanged();
    emit oneFramePresented(timestamp, timestamp, timestamp);
}

void ViewCellStandIn::stopByItselfAt(double timestamp)
{
    // Going through playing first makes playStateChanged fire even when the cell was already
    // stopped, so a listener sees playing and then stopped, as at the end of a real playback.
    setPlayState(0);
    m_cameraTime = timestamp;
    emit cameraTimeChanged();
    setPlayState(1);
}

void ViewCellStandIn::record(const QString &call)
{
    m_calls.append(call);
    emit callsChanged();
}

void ViewCellStandIn::setPlayState(int state)
{
    if (m_playState == state)
        return;
    m_playState = state;
    emit playStateChanged();
}
