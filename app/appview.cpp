/*
 * Starts the window: configures the QML engine, loads the root document, then gives the recordings
 * named on the command line to the root object as its startupFiles property.
 */
#include "appview.h"

#include "commandline.h"
#include "frametimelog.h"
#include "startup.h"

#include <QCoreApplication>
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

    // The version stamp and the frame log come after the load, because both use what the load
    // created: the singleton and the top-level windows.
    Startup::stampVersion(&m_engine);
    FrameTimeLog::attachIfRequested(this);

    // Names whose bytes do not decode are reached through links.
    const QStringList arguments = m_rawNameLinks.openableArguments(
        CommandLine::recordings(QCoreApplication::arguments()), rawCommandLine());
    const QStringList files = Startup::commandLineFiles(arguments);
    // If the load produced no root object, the files are dropped.
    if (!files.isEmpty() && !m_engine.rootObjects().isEmpty())
        m_engine.rootObjects().constFirst()->setProperty("startupFiles", files);
    qDebug() << "Loaded";
}
