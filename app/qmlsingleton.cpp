/*
 * Gets a QML singleton by compiling a small document that imports the module and binds the type to
 * a property, then reading that property back.
 */
#include "qmlsingleton.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QtDebug>

QObject *findQmlSingleton(QQmlEngine *engine, const QString &uri, int major, int minor,
                          const QString &typeName)
{
    // For uri a.b, version 1.0 and type T, the text imports a.b 1.0 and declares QtObject {
    // property var object : T }.
    const QString text = QStringLiteral("import QtQuick 2.0\nimport %1 %2.%3;"
                                        "QtObject { property var object : %4 }")
                             .arg(uri).arg(major).arg(minor).arg(typeName);

    QQmlComponent component(engine);
    component.setData(text.toUtf8(), QUrl());
    QObject *holder = component.create();
    if (!holder) {
        qWarning().noquote() << QStringLiteral("QuickFlux: Failed to gain singleton object: %1").arg(typeName);
        qWarning().noquote() << QStringLiteral("Error: ") + component.errorString();
        return nullptr;
    }

    const QVariant value = holder->property("object");
    QObject *object = value.canConvert<QObject *>() ? value.value<QObject *>() : nullptr;
    // The holder only carries the value and is deleted later. What is returned is the object read
    // from its property, not the holder.
    holder->deleteLater();

    if (!object) {
        qWarning().noquote() << QStringLiteral("QuickFlux: Failed to gain singleton object: %1").arg(typeName);
        qWarning().noquote() << "Error: Unknown";
        return nullptr;
    }
    return object;
}
