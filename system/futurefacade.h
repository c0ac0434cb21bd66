#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

namespace QuickFuture {

// The QML singleton `Future`: asks about, reads and watches the futures that
// native services hand to QML, through the adapter registered for each
// future type. Misuse is answered with a warning and a neutral value.
class Future : public QObject
{
    Q_OBJECT
public:
    explicit Future(QQmlEngine *engine, QObject *parent = nullptr);

    Q_INVOKABLE bool isFinished(const QVariant &future);
    Q_INVOKABLE bool isRunning(const QVariant &future);
    Q_INVOKABLE bool isCanceled(const QVariant &future);
    Q_INVOKABLE int progressValue(const QVariant &future);
    Q_INVOKABLE int progressMinimum(const QVariant &future);
    Q_INVOKABLE int progressMaximum(const QVariant &future);
    Q_INVOKABLE void onFinished(const QVariant &future, const QJSValue &func);
    Q_INVOKABLE void onCanceled(const QVariant &future, const QJSValue &func);
    Q_INVOKABLE void onProgressValueChanged(const QVariant &future, const QJSValue &func);
    Q_INVOKABLE QVariant result(const QVariant &future);
    Q_INVOKABLE QVariant results(const QVariant &future);
    Q_INVOKABLE QJSValue promise(const QJSValue &future);
    Q_INVOKABLE void sync(const QVariant &future, const QString &propertyInFuture, QObject *target,
                          const QString &propertyInTarget);
    Q_INVOKABLE void sync(const QVariant &future, const QString &propertyInFuture, QObject *target);

private:
    QPointer<QQmlEngine> m_engine;
    QJSValue m_promiseCreator;
};

} // namespace QuickFuture
