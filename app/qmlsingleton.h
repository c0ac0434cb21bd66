#pragma once

#include <QString>

class QObject;
class QQmlEngine;

// The singleton object of a QML type as the engine sees it, or null.
QObject *findQmlSingleton(QQmlEngine *engine, const QString &uri, int major, int minor,
                          const QString &typeName);
