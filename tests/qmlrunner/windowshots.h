#pragma once

#include <QObject>
#include <QString>

class QWindow;

// Test-only singleton (module Countproof.Testing 1.0, WindowShots) that saves
// what a window shows as a PNG into the folder named by COUNTPROOF_SHOT_DIR,
// so that the pictures of a test run can be looked at afterwards.
class WindowShots : public QObject
{
    Q_OBJECT
    // The folder the pictures go to ("" when the variable is not set; then
    // nothing is saved).
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    QString folder() const;

    // Renders `window` (a Qt Quick window) as it is now and saves it as
    // <folder>/<name>.png; returns the file's path, "" with a warning when
    // it cannot be saved.
    Q_INVOKABLE QString save(QWindow *window, const QString &name) const;
};
