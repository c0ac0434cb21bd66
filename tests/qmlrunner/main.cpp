#include "startup.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQuickTest>

// Each test file gets a fresh engine; give it the program's import paths and
// file selector before the file loads.
class RunnerSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { Startup::configureEngine(engine, engine); }
};

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    // A widgets application, as in the program, so that file dialogs are the
    // real ones. quick_test_main keeps an application object that exists.
    QApplication app(argc, argv);
    Startup::addLibraryPaths();

    RunnerSetup setup;
    return quick_test_main_with_setup(argc, argv, "countproof", COUNTPROOF_TESTS_DIR, &setup);
}

#include "main.moc"
