/*
 * Counts the UpdateRequest events of one window with an event filter. The filter moves from the
 * old window to the new one whenever the window property changes. The count can also be set from
 * QML, for instance reset to zero.
 */
#include "updaterequestcounter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

namespace {

void registerUpdateRequestCounter()
{
    qmlRegisterType<UpdateRequestCounter>("Countproof.Testing", 1, 0, "UpdateRequestCounter");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerUpdateRequestCounter)

UpdateRequestCounter::UpdateRequestCounter(QObject *parent)
    : QObject(parent)
{
}

void UpdateRequestCounter::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // The old window must lose the filter, or its requests would still be counted.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    emit windowChanged();
}

void UpdateRequestCounter::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
}

bool UpdateRequestCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::UpdateRequest)
        setCount(m_count + 1);
    // Returning false lets every event go on to the window, so counting never changes what the
    // window draws.
    return false;
}
