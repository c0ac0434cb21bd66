#pragma once

#include <QObject>
#include <QString>

// Test-only singleton (module Countproof.Testing 1.0, FileFixtures): file
// operations that QML cannot do itself, for tests that prepare damaged or
// aged files.
class FileFixtures : public QObject
{
    Q_OBJECT

public:
    // Copies the bytes of `source` over `target`; false on failure.
    Q_INVOKABLE bool copy(const QString &source, const QString &target);
    // Sets the modification time (ms since the epoch); false on failure.
    Q_INVOKABLE bool setModified(const QString &path, double msecsSinceEpoch);
    // The modification time in ms since the epoch, -1 for a missing file.
    Q_INVOKABLE double modified(const QString &path) const;
    Q_INVOKABLE bool remove(const QString &path);
    // Creates the folder and its parents (true when it exists afterwards), and
    // removes an empty one.
    Q_INVOKABLE bool makeFolder(const QString &path);
    Q_INVOKABLE bool removeFolder(const QString &path);
    // A FIFO at `path` (which must not exist); false on failure.
    Q_INVOKABLE bool makeFifo(const QString &path);
    // Makes `target` a hard link to `source`; false on failure.
    Q_INVOKABLE bool hardLink(const QString &source, const QString &target);
};
