#pragma once

#include <QObject>

class QWindow;

// QML singleton `WindowHelper`: repaints a window after a delay (the
// frameless main window needs this after state changes on some platforms).
class WindowHelper : public QObject
{
    Q_OBJECT
public:
    explicit WindowHelper(QObject *parent = nullptr);

    // Asks `window` to repaint `timeout` ms from now, on the event loop even
    // for 0; nothing happens if the window is gone by then.
    Q_INVOKABLE void requestUpdate(QWindow *window, int timeout);
};
