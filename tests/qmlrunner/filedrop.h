#pragma once

#include <QObject>
#include <QStringList>

class QWindow;

// Test-only singleton (module Countproof.Testing 1.0, FileDrop) that drops
// files onto a window the way a file manager does: drag enter, move and
// drop events carrying the files' URLs.
class FileDrop : public QObject
{
    Q_OBJECT

public:
    // Drops `paths` (local files) at (x, y) of `window`; true when the
    // window accepted the drop.
    Q_INVOKABLE bool drop(QWindow *window, qreal x, qreal y, const QStringList &paths);
};
