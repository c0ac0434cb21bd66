/*
 * Tests that the Future singleton's onFinished delivers a QFuture<int> result to a JavaScript
 * callback on the GUI thread, and drops the delivery when the engine holding the callback is
 * destroyed first. Each test builds a Script whose engine exposes a Sink, attaches the
 * Sink-reporting callback to a future, and then inspects what the Sink recorded. main registers a
 * QPoint adapter, ProbeWrapper, before the tests run, and afterwards checks through
 * adapterReleased that the adapter was destroyed along with the application object.
 */
#include "futurefacade.h"
#include "quickfuture.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QQmlEngine>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

namespace {

// Receives the calls of the JavaScript callbacks.
class Sink : public QObject
{
    Q_OBJECT
public:
    QVariantList values;
    QList<QThread *> threads;

    // Records both the value and the calling thread, so a test can check what arrived and on which
    // thread the callback ran.
    Q_INVOKABLE void hit(const QVariant &value)
    {
        values.append(value);
        threads.append(QThread::currentThread());
    }
};

QVariant wrap(const QFuture<int> &future)
{
    // Builds the variant from the metatype id registered under the name "QFuture<int>" and the
    // address of the given future.
    return QVariant(QMetaType::type("QFuture<int>"), &future);
}

// An engine with `sink` in its global object, the Future singleton as that
// engine sees it, and a callback that reports to the sink.
struct Script
{
    explicit Script(Sink *sink) : engine(new QQmlEngine)
    {
        // The sink lives on the test's stack, so the engine must never take ownership of it or
        // delete it.
        QQmlEngine::setObjectOwnership(sink, QQmlEngine::CppOwnership);
        engine->globalObject().setProperty("sink", engine->newQObject(sink));
        // Script::future is null when the singleton cannot be found; finishedFutureWithEngineGone
        // checks this before using it.
        future = engine->singletonInstance<QuickFuture::Future *>(qmlTypeId("Future", 1, 0, "Future"));
        callback = engine->evaluate("(function (value) { sink.hit(value); })");
    }

    // Held by pointer so a test can destroy the engine with reset() while the sink and the Script
    // itself stay alive.
    std::unique_ptr<QQmlEngine> engine;
    QuickFuture::Future *future = nullptr;
    QJSValue callback;
};

// Set only by ProbeWrapper's destructor and read by main once the application object is gone.
bool adapterReleased = false;

// Stands for a service's adapter: tells whether the bridge released it.
class ProbeWrapper : public QuickFuture::VariantWrapper<QPoint>
{
public:
    using VariantWrapper::VariantWrapper;
    ~ProbeWrapper() override { adapterReleased = true; }
};

} // namespace

class TestQuickFuture : public QObject
{
    Q_OBJECT

private slots:
    void finishedFutureWithEngineGone();
    void pendingFutureWithEngineGone();
    void poolThreadResultReachesTheGuiThread();
};

void TestQuickFuture::finishedFutureWithEngineGone()
{
    Sink sink;
    Script script(&sink);
    QVERIFY(script.future);
    QFutureInterface<int> interface;
    interface.reportStarted();
    interface.reportResult(1);
    interface.reportFinished();

    script.future->onFinished(wrap(interface.future()), script.callback);
    // The future is already finished but no events have been processed yet, so any queued delivery
    // is still pending when the engine goes.
    script.engine.reset();
    QCoreApplication::processEvents();
    QCOMPARE(sink.values, QVariantList());
}

void TestQuickFuture::pendingFutureWithEngineGone()
{
    Sink sink;
    Script script(&sink);
    QFutureInterface<int> interface;
    interface.reportStarted();

    script.future->onFinished(wrap(interface.future()), script.callback);
    script.engine.reset();
    // The result arrives only after the engine is gone; qWait below gives any queued delivery time
    // to run.
    interface.reportResult(2);
    interface.reportFinished();
    QTest::qWait(20);
    QCOMPARE(sink.values, QVariantList());
}

void TestQuickFuture::poolThreadResultReachesTheGuiThread()
{
    Sink sink;
    Script script(&sink);
    QSemaphore go;
    // The job blocks on the semaphore until onFinished is attached, so the result is reported
    // after the callback is registered.
    const QFuture<int> job = QtConcurrent::run([&go]() {
        go.acquire();
        return 42;
    });
    script.future->onFinished(wrap(job), script.callback);
    go.release();
    // QTRY_COMPARE keeps the event loop running until the queued delivery arrives or the timeout
    // expires.
    QTRY_COMPARE(sink.values, QVariantList{42});
    // The job ran on a pool thread, but the callback must have run on the test's own thread.
    QCOMPARE(sink.threads.first(), QThread::currentThread());
}

int main(int argc, char *argv[])
{
    // The inner scope destroys the application object before adapterReleased is checked.
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        const int pointFuture = qRegisterMetaType<QFuture<QPoint>>("QFuture<QPoint>");
        // Nothing in the test deletes this adapter, so the flag becomes true only if the bridge
        // releases it before the scope ends.
        QuickFuture::registerType(pointFuture, new ProbeWrapper(pointFuture));
        TestQuickFuture test;
        status = QTest::qExec(&test, argc, argv);
    }
    // The adapters go with the application object.
    if (!adapterReleased) {
        qCritical("FAIL: the future adapters outlived the application object");
        return 1;
    }
    return status;
}

#include "tst_quickfuture.moc"
