/*
 * Registers the WindowHelper QML singleton and implements its delayed repaint: a one-shot timer
 * asks the window to update, but only if the window still exists when the timer fires.
 */
#include "windowhelper.h"

#include "qmltypes.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QWindow>

void registerWindowHelperTypes()
{
    qmlRegisterSingletonType<WindowHelper>(
        "Tallyscope.system", 1, 0, "WindowHelper",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new WindowHelper(); });
}

WindowHelper::WindowHelper(QObject *parent) : QObject(parent) {}

void WindowHelper::requestUpdate(QWindow *window, int timeout)
{
    // The QPointer turns null if the window is destroyed before the timer fires.
    const QPointer<QWindow> guarded(window);
    const Qt::TimerType type = timeout < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer;
    QTimer::singleShot(timeout, type, [guarded]() {
        if (guarded)
            guarded->requestUpdate();
    });
}
