#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// Test-only singleton (module Countproof.Testing 1.0, ImportFixtures) for the
// import tests: makes recordings with countproof-samplegen (env
// COUNTPROOF_SAMPLEGEN) in a folder of its own, and reads back what the
// import wrote (ground truth, recording store files, SQLite rows).
class ImportFixtures : public QObject
{
    Q_OBJECT

public:
    // Runs the generator with --out <folder>/<fileName> --truth <same>.csv
    // and `arguments`; returns the recording's path, or "" on failure.
    Q_INVOKABLE QString generate(const QString &fileName, const QStringList &arguments);

    // Path of `fileName` in the fixture folder.
    Q_INVOKABLE QString path(const QString &fileName) const;

    // Writes `content` to `fileName` in the fixture folder; returns the path.
    Q_INVOKABLE QString writeFile(const QString &fileName, const QString &content);

    // The generator's ground truth: [{second, in, out}] per second with a crossing.
    Q_INVOKABLE QVariantList truth(const QString &recordingPath) const;

    // Files below `folder`, relative to it, sorted.
    Q_INVOKABLE QStringList files(const QString &folder) const;

    // Rows of `sql` on the SQLite file at `path`, each an array of values;
    // a warning and an empty list when the file or the statement fails.
    Q_INVOKABLE QVariantList query(const QString &path, const QString &sql) const;

private:
    QTemporaryDir m_folder;
};
