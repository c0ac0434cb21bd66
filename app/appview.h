#pragma once

#include <QObject>
#include <QQmlApplicationEngine>

#include "rawnamelinks.h"

// Owns the QML engine and loads the root document from the resources.
class AppView : public QObject
{
    Q_OBJECT
public:
    explicit AppView(QObject *parent = nullptr);

    void start();

    QQmlApplicationEngine *engine() { return &m_engine; }

private:
    // Declared first: the links outlive the engine that plays through them.
    RawNameLinks m_rawNameLinks;
    QQmlApplicationEngine m_engine;
};
