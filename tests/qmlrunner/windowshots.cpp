/*
 * Registers WindowShots as a singleton. save renders a Qt Quick window into an image and writes it
 * as a PNG into the folder read from the environment.
 */
#include "windowshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtDebug>

namespace {

void registerWindowShots()
{
    qmlRegisterSingletonType<WindowShots>(
        "Countproof.Testing", 1, 0, "WindowShots",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new WindowShots(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerWindowShots)

QString WindowShots::folder() const
{
    // Read again on every call; an unset variable gives an empty folder.
    return QString::fromLocal8Bit(qgetenv("COUNTPROOF_SHOT_DIR"));
}

QString WindowShots::save(QWindow *window, const QString &name) const
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow) {
        qWarning() << "WindowShots: not a Qt Quick window:" << window;
        return QString();
    }
    const QString dir = folder();
    // No folder means shots are off: return an empty path without a warning.
    if (dir.isEmpty())
        return QString();
    // Creates the folder and any missing parents; the result is not checked, so a failure only
    // shows up when saving.
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // grabWindow renders the scene as it is now, popups included.
    const QImage image = quickWindow->grabWindow();
    if (image.isNull() || !image.save(path)) {
        qWarning() << "WindowShots: cannot save" << path;
        return QString();
    }
    return path;
}
