/*
 * Registers FileDrop as a QML singleton when the application starts, then feeds synthetic drag
 * events straight to a window with sendEvent. drop delivers enter, move and drop in one call, and
 * stops with a leave event if the window refuses the enter or the move. hover delivers only enter
 * and move and keeps its MIME data in m_held, so that data outlives the call. A later hover, leave
 * or the destructor frees it.
 */
#include "filedrop.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

namespace {

void registerFileDrop()
{
    qmlRegisterSingletonType<FileDrop>(
        "Countproof.Testing", 1, 0, "FileDrop",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new FileDrop(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerFileDrop)

FileDrop::~FileDrop()
{
    // Frees the data of a drag that was hovered and never left.
    delete m_held;
}

bool FileDrop::drop(QWindow *window, qreal x, qreal y, const QStringList &paths)
{
    if (!window)
        return false;
    // A local object suffices because sendEvent delivers every event before drop returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);

    // Coordinates are rounded to whole pixels, for example (10.6, 3.2) becomes (11, 3).
    const QPoint pos(qRound(x), qRound(y));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // The drag is ended with a leave event, so the window sees it finish.
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return false;
    }
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

bool FileDrop::hover(QWindow *window, qreal x, qreal y, const QStringList &paths)
{
    if (!window)
        return false;
    // A new hover replaces any held drag and frees its data first.
    delete m_held;
    m_held = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    m_held->setUrls(urls);

    const QPoint pos(qRound(x), qRound(y));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(pos, actions, m_held, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, actions, m_held, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    return move.isAccepted();
}

void FileDrop::leave(QWindow *window)
{
    if (window) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
    }
    // The held data is freed even when no window is given.
    delete m_held;
    m_held = nullptr;
}
