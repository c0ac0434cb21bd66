#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QObject>
#include <QString>
#include <QVariantList>

// A record type with a map converter, standing in for the import record.
struct TestRecord
{
    int id = 0;
    QString name;
};
Q_DECLARE_METATYPE(TestRecord)

// Test-only native service (module Countproof.Testing 1.0, singleton
// TestFutures) that hands QML futures whose progress the test drives.
// "The pending future" is the one made by the latest pending* call.
class TestFutureService : public QObject
{
    Q_OBJECT
public:
    // Already finished futures with the given results.
    Q_INVOKABLE QFuture<int> finishedInt(const QVariantList &values);
    Q_INVOKABLE QFuture<QString> finishedString(const QString &value);
    Q_INVOKABLE QFuture<void> finishedVoid();
    Q_INVOKABLE QFuture<TestRecord> finishedRecords(const QStringList &names);

    // A started future without results; the calls below drive it.
    Q_INVOKABLE QFuture<int> pendingInt();
    Q_INVOKABLE void report(int value);
    Q_INVOKABLE void setProgressRange(int minimum, int maximum);
    Q_INVOKABLE void setProgress(int value);
    Q_INVOKABLE void finish();
    Q_INVOKABLE void cancel();

    // Registers the record future a second time, with a converter that would
    // give plain names; the bridge must keep the first.
    Q_INVOKABLE void registerRecordsAgain();

private:
    QFutureInterface<int> m_pending;
};
