#include "windowhelper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

#include <new>

namespace {

class CountingWindow : public QWindow
{
public:
    int updateRequests = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++updateRequests;
        return QWindow::event(event);
    }
};

} // namespace

class TestWindowHelper : public QObject
{
    Q_OBJECT

private slots:
    void requestUpdateIsDeferred();
    void eachCallRequestsOnce();
    void destroyedWindowIsSkipped();
};

void TestWindowHelper::requestUpdateIsDeferred()
{
    CountingWindow window;
    window.create();
    WindowHelper helper;
    helper.requestUpdate(&window, 0);
    QCOMPARE(window.updateRequests, 0);
    QTRY_COMPARE(window.updateRequests, 1);
}

void TestWindowHelper::eachCallRequestsOnce()
{
    CountingWindow window;
    window.create();
    WindowHelper helper;
    // Apart far enough that the window does not merge them into one.
    for (int timeout : {20, 120, 220, 320})
        helper.requestUpdate(&window, timeout);
    QTRY_COMPARE(window.updateRequests, 4);
}

void TestWindowHelper::destroyedWindowIsSkipped()
{
    // A new window built at the address of the destroyed one: a request that
    // kept only the address would reach it.
    alignas(CountingWindow) unsigned char storage[sizeof(CountingWindow)];
    auto *gone = new (storage) CountingWindow;
    gone->create();
    WindowHelper helper;
    helper.requestUpdate(gone, 10);
    gone->~CountingWindow();
    auto *successor = new (storage) CountingWindow;
    successor->create();
    QTest::qWait(100);
    QCOMPARE(successor->updateRequests, 0);
    // The successor itself is served.
    helper.requestUpdate(successor, 0);
    QTRY_COMPARE(successor->updateRequests, 1);
    successor->~CountingWindow();
}

QTEST_MAIN(TestWindowHelper)
#include "tst_windowhelper.moc"
