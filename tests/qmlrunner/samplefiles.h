#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

// Test-only singleton (module Countproof.Testing 1.0, SampleFiles): files
// for QML tests in a folder of their own that lives as long as the engine.
// Recordings come from the generator named by COUNTPROOF_SAMPLEGEN.
class SampleFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    QString folder() const { return m_dir.path(); }

    // Runs the generator with --out <folder>/<fileName> and `arguments`;
    // returns the recording's absolute path, "" (with a warning) on failure.
    Q_INVOKABLE QString generate(const QString &fileName, const QStringList &arguments);
    // Writes `content` (UTF-8) to <folder>/<fileName>; returns its path.
    Q_INVOKABLE QString write(const QString &fileName, const QString &content);
    // The UTF-8 text of a file, "" when it cannot be read.
    Q_INVOKABLE QString read(const QString &path) const;
    Q_INVOKABLE bool exists(const QString &path) const;
    // Copies the first `share` (0 to 1) of the file at `source` to
    // <folder>/<fileName>, as a recording cut short; returns its path.
    Q_INVOKABLE QString cutShort(const QString &fileName, const QString &source, double share);
    // Remuxes the recording at `source` with FFmpeg into fragments (one per
    // key frame), puts the camera's user data back (FFmpeg drops it) and
    // cuts the result halfway through its last fragment's data, as a power
    // cut leaves a camera's file; returns its path.
    Q_INVOKABLE QString fragmentedCut(const QString &fileName, const QString &source);
    // Makes a named pipe <folder>/<fileName>: a file that blocks whoever
    // opens it for reading. Returns its path, "" where pipes cannot be made.
    Q_INVOKABLE QString makeFifo(const QString &fileName);
    // Copies the recording at `source` to <folder>/<fileName> with the rule
    // named `from` in its rules renamed to `to`; returns its path.
    Q_INVOKABLE QString renameRule(const QString &fileName, const QString &source,
                                   const QString &from, const QString &to);

private:
    QTemporaryDir m_dir;
};
