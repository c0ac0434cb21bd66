#include "windowhelper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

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
    auto *window = new CountingWindow;
    window->create();
    WindowHelper helper;
    helper.requestUpdate(window, 10);
    delete window;
    // The timer still fires; it must find the window gone and do nothing.
    QTest::qWait(50);
}

QTEST_MAIN(TestWindowHelper)
#include "tst_windowhelper.moc"
