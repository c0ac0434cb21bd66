/*
 * Builds futures for QML tests in two ways. finishedWith fills a QFutureInterface with indexed
 * results and finishes it at once. pendingInt keeps a started interface in m_pending, which
 * report, the progress setters, finish and cancel then drive one call at a time. At startup the
 * record future type is registered with QuickFuture under a fixed name, with a converter to an
 * id/name map, together with the TestFutures singleton.
 */
#include "testfutureservice.h"

#include "quickfuture.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

// Both registrations use this same name, so the second one meets the first.
const char recordFutureName[] = "QFuture<TestRecord>";

QVariantMap recordToMap(const TestRecord &record)
{
    return {{QStringLiteral("id"), record.id}, {QStringLiteral("name"), record.name}};
}

template <typename T>
QFuture<T> finishedWith(const QList<T> &values)
{
    QFutureInterface<T> interface;
    interface.reportStarted();
    for (int i = 0; i < values.size(); ++i)
        interface.reportResult(values.at(i), i);
    interface.reportFinished();
    return interface.future();
}

void registerTestFutures()
{
    QuickFuture::registerType<TestRecord>(recordFutureName, recordToMap);
    qmlRegisterSingletonType<TestFutureService>(
        "Countproof.Testing", 1, 0, "TestFutures",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new TestFutureService(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTestFutures)

QFuture<int> TestFutureService::finishedInt(const QVariantList &values)
{
    QList<int> ints;
    for (const QVariant &value : values)
        ints.append(value.toInt());
    return finishedWith(ints);
}

QFuture<QString> TestFutureService::finishedString(const QString &value)
{
    return finishedWith(QList<QString>{value});
}

QFuture<void> TestFutureService::finishedVoid()
{
    QFutureInterface<void> interface;
    interface.reportStarted();
    interface.reportFinished();
    return interface.future();
}

QFuture<TestRecord> TestFutureService::finishedRecords(const QStringList &names)
{
    QList<TestRecord> records;
    for (const QString &name : names)
        records.append({records.size() + 1, name});
    return finishedWith(records);
}

QFuture<int> TestFutureService::pendingInt()
{
    // Assigning a fresh interface detaches m_pending from any earlier pending future; later
    // report, finish or cancel calls reach only the new one.
    m_pending = QFutureInterface<int>();
    m_pending.reportStarted();
    return m_pending.future();
}

void TestFutureService::report(int value)
{
    // Appends at the next free index, so successive reports land at 0, 1, 2 and so on.
    m_pending.reportResult(value, m_pending.resultCount());
}

void TestFutureService::setProgressRange(int minimum, int maximum)
{
    m_pending.setProgressRange(minimum, maximum);
}

void TestFutureService::setProgress(int value)
{
    m_pending.setProgressValue(value);
}

void TestFutureService::finish()
{
    m_pending.reportFinished();
}

void TestFutureService::cancel()
{
    m_pending.reportCanceled();
    // Canceling alone leaves the future running; finishing it as well brings it to the finished
    // state that a canceled task ends in.
    m_pending.reportFinished();
}

void TestFutureService::registerRecordsAgain()
{
    QuickFuture::registerType<TestRecord>(recordFutureName,
                                          [](const TestRecord &record) { return record.name; });
}
