#pragma once

#include <QObject>

class QWindow;

// Test-only singleton (module Countproof.Testing 1.0, WindowCursor): the
// cursor shape a window really shows now, whichever item set it.
class WindowCursor : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE int shape(QWindow *window) const;
};
