#include "appview.h"

#include "startup.h"

#include <QUrl>
#include <QtDebug>

AppView::AppView(QObject *parent)
    : QObject(parent)
{
}

void AppView::start()
{
    Startup::configureEngine(&m_engine, this);
    m_engine.load(QUrl(QStringLiteral("qrc:/Tallyscope/main.qml")));

    Startup::stampVersion(&m_engine);
    qDebug() << "Loaded";
}
