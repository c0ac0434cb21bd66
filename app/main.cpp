#include "appview.h"
#include "commandline.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    // Before the application object, which needs a display.
    const int answered = CommandLine::answerInformationRequest(argc, argv);
    if (answered >= 0)
        return answered;

    // The native QML types are registered inside this constructor.
    QApplication app(argc, argv);
    // Qt's own options are gone from the arguments now; anything else that
    // is an option is a mistake, not a recording.
    const QString error = CommandLine::error(QCoreApplication::arguments());
    if (!error.isEmpty()) {
        fputs(qPrintable(error), stderr);
        return 2;
    }
    Startup::chooseSceneGraphBackend();
    app.setWindowIcon(QIcon(QStringLiteral(":/Tallyscope/assets/app_icon.svg")));
    Startup::addLibraryPaths();

    auto *view = new AppView();
    view->start();
    const int code = app.exec();
    // The engine and everything it created go before the application object.
    delete view;
    return code;
}
