// The QML host: start-up stamps the version, the boot builds the store, the
// persisted setting survives a restart and singletons are found by name.
#include "appview.h"
#include "qmlsingleton.h"
#include "startup.h"

#include <QApplication>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Looks up the StoreProvider singleton of the store module, version 1.0, through the view's
// engine.
QObject *storeProvider(AppView &view)
{
    return findQmlSingleton(view.engine(), "Tallyscope.store", 1, 0, "StoreProvider");
}

// Null before the view has loaded a root object, or when no child is named mainSettings.
QObject *settingsObject(AppView &view)
{
    const auto roots = view.engine()->rootObjects();
    return roots.isEmpty() ? nullptr : roots.first()->findChild<QObject *>("mainSettings");
}

// Runs the event loop until the boot timer has assembled the store.
bool waitForBoot(AppView &view)
{
    // Returns false when the Actions singleton is missing or dispatchChanged does not arrive
    // within 5 s.
    QObject *actions = findQmlSingleton(view.engine(), "Tallyscope.actions", 1, 0, "Actions");
    if (!actions)
        return false;
    QSignalSpy dispatchInstalled(actions, SIGNAL(dispatchChanged()));
    return dispatchInstalled.count() > 0 || dispatchInstalled.wait(5000);
}

} // namespace

class TestHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Clears the persisted settings, so lastOpenVideoFolder starts empty in the restart test.
        QSettings().clear();
    }

    void startStampsVersionAndKeepsDefaults()
    {
        AppView view;
        // start logs "Loaded". The expected message keeps it from counting as unexpected output.
        QTest::ignoreMessage(QtDebugMsg, "Loaded");
        view.start();
        QObject *provider = storeProvider(view);
        QVERIFY(provider);
        QCOMPARE(provider->property("version").toString(), QString("v1.0.0.23"));

        // The defaults below are checked after the boot, so they also prove that the boot left
        // them untouched.
        QVERIFY(waitForBoot(view));
        // startApp changes nothing: the mirror still shows its declared defaults.
        QCOMPARE(provider->property("videoStatus").toString(), QString("Null"));
        QCOMPARE(provider->property("videoRelayPath").toString(), QString("recording"));
        QCOMPARE(provider->property("videoCameraId").toString(), QString("0"));
        QCOMPARE(provider->property("videoIsLocalTime").toBool(), false);

        QObject *objectStore = findQmlSingleton(view.engine(), "Tallyscope.store", 1, 0, "ObjectStore");
        QVERIFY(objectStore);
        // ObjectStore's window property must hold a non-null object after the boot.
        QVERIFY(objectStore->property("window").value<QObject *>());
    }

    void softwareRasterizersAreKnownByName_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Mesa swrast" << true;
        QTest::newRow("classic") << "Software Rasterizer" << true;
        QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("amd") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)" << false;
        // An empty renderer string is not taken for a software rasterizer.
        QTest::newRow("unreadable") << "" << false;
    }

    void softwareRasterizersAreKnownByName()
    {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(Startup::isSoftwareRasterizer(renderer), software);
    }

    void findQmlSingletonReportsMissingType()
    {
        QQmlEngine engine;
        Startup::configureEngine(&engine, &engine);
        // A name the module lacks compiles, but binds to nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ReferenceError: NoSuchThing is not defined"));
        QTest::ignoreMessage(QtWarningMsg, "QuickFlux: Failed to gain singleton object: NoSuchThing");
        QTest::ignoreMessage(QtWarningMsg, "Error: Unknown");
        // A missing type yields null after the three expected warnings.
        QCOMPARE(findQmlSingleton(&engine, "Tallyscope.store", 1, 0, "NoSuchThing"), nullptr);

        // A module that is not there does not compile: the component's errors follow.
        QTest::ignoreMessage(QtWarningMsg, "QQmlComponent: Component is not ready");
        QTest::ignoreMessage(QtWarningMsg, "QuickFlux: Failed to gain singleton object: StoreProvider");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error: .*No.Such.Module.*not installed"));
        // A missing module yields null after the component's errors.
        QCOMPARE(findQmlSingleton(&engine, "No.Such.Module", 1, 0, "StoreProvider"), nullptr);
    }

    void lastOpenVideoFolderSurvivesRestart()
    {
        {
            AppView view;
            view.start();
            QObject *settings = settingsObject(view);
            QVERIFY(settings);
            QCOMPARE(settings->property("lastOpenVideoFolder").toString(), QString());
            settings->setProperty("lastOpenVideoFolder", "/videos/site 4");
        }
        QSettings stored;
        // The value is stored under the Main group.
        QCOMPARE(stored.value("Main/lastOpenVideoFolder").toString(), QString("/videos/site 4"));
        {
            AppView view;
            view.start();
            QObject *settings = settingsObject(view);
            QVERIFY(settings);
            QCOMPARE(settings->property("lastOpenVideoFolder").toString(), QString("/videos/site 4"));
        }
    }
};

int main(int argc, char *argv[])
{
    // prepareProcess runs before QApplication is created, and addLibraryPaths runs after it.
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::addLibraryPaths();
    TestHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host.moc"
