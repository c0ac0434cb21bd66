#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWindow;

// Test-only singleton (module Countproof.Testing 1.0, FileDrop) that drops
// files onto a window the way a file manager does: drag enter, move and
// drop events carrying the files' URLs.
class FileDrop : public QObject
{
    Q_OBJECT

public:
    ~FileDrop() override;
    // Drops `paths` (local files) at (x, y) of `window`; true when the
    // window accepted the drop.
    Q_INVOKABLE bool drop(QWindow *window, qreal x, qreal y, const QStringList &paths);
    // Drags `paths` over (x, y) of `window` and holds them there; true when
    // the window takes the drag. `leave` ends such a drag without a drop.
    Q_INVOKABLE bool hover(QWindow *window, qreal x, qreal y, const QStringList &paths);
    Q_INVOKABLE void leave(QWindow *window);

private:
    QMimeData *m_held = nullptr;
};
