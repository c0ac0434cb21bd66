#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Test-only singleton (module Countproof.Testing 1.0, StoreProbe) that reads
// a recording store back: the files below its folder and the rows of its
// SQLite day indexes.
class StoreProbe : public QObject
{
    Q_OBJECT

public:
    // Files below `folder`, relative to it, sorted.
    Q_INVOKABLE QStringList files(const QString &folder) const;

    // Rows of `sql` on the SQLite file at `path` (opened read-only), each an
    // array of values; a warning and an empty list when the file or the
    // statement fails.
    Q_INVOKABLE QVariantList query(const QString &path, const QString &sql) const;
};
