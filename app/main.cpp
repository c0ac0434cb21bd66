#include "appview.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    Startup::prepareProcess();
    // The native QML types are registered inside this constructor.
    QApplication app(argc, argv);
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
