#include "appview.h"

#include "qmlsingleton.h"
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

    if (QObject *provider = findQmlSingleton(&m_engine, "Tallyscope.store", 1, 0, "StoreProvider"))
        provider->setProperty("version", QStringLiteral("v1.0.0.23"));
    qDebug() << "Loaded";
}
