/*
 * Registers WindowCursor as a singleton whose shape call reads the cursor a window has now.
 */
#include "windowcursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QQmlEngine>
#include <QWindow>

namespace {

void registerWindowCursor()
{
    qmlRegisterSingletonType<WindowCursor>(
        "Countproof.Testing", 1, 0, "WindowCursor",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new WindowCursor(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerWindowCursor)

int WindowCursor::shape(QWindow *window) const
{
    // Returns the Qt::CursorShape as an int, and -1 for a null window, so QML can tell that case
    // apart.
    return window ? int(window->cursor().shape()) : -1;
}
