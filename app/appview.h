#pragma once

#include <QObject>
#include <QQmlApplicationEngine>

// Owns the QML engine and loads the root document from the resources.
class AppView : public QObject
{
    Q_OBJECT
public:
    explicit AppView(QObject *parent = nullptr);

    void start();

    QQmlApplicationEngine *engine() { return &m_engine; }

private:
    QQmlApplicationEngine m_engine;
};
