/*
 * Backs the QML Future singleton. Each query looks up the adapter registered for the future's
 * variant type and forwards the call to it. When the type has no adapter, the query warns and
 * answers false, 0 or an invalid variant. Callbacks and sync go through the same adapter, with the
 * engine the facade was built with. promise depends on a small QML object compiled in the
 * constructor that resolves a promise from onFinished; when that object could not be built,
 * promise warns and returns undefined.
 */
#include "futurefacade.h"

#include "quickfuture.h"

#include <QDebug>
#include <QQmlComponent>

namespace {

// Needs the promise module QuickPromise 1.0, which the program does not ship;
// without it `promise` only warns.
const char promiseCreatorSource[] =
    "import QtQuick 2.0\n"
    "import QuickPromise 1.0\n"
    "import QuickFuture 1.0\n"
    "QtObject { \n"
    "function create(future) {\n"
    "    var promise = Q.promise();\n"
    "    Future.onFinished(future, function(value) {\n"
    "        promise.resolve(value);\n"
    "    });\n"
    "    return promise;\n"
    "}\n"
    "}\n";

// The adapter for the future's type, or null after the caller's warning.
QuickFuture::VariantWrapperBase *adapter(const QVariant &future, const char *caller)
{
    // Adapters are found by the variant's user type, one per registered future type.
    QuickFuture::VariantWrapperBase *wrapper = QuickFuture::wrapperFor(future.userType());
    if (!wrapper) {
        // The caller text differs per method, so the warning tells which call got the unhandled
        // type.
        qWarning().noquote() << QStringLiteral("%1: Can not handle input data type: %2")
                                    .arg(QLatin1String(caller),
                                         QString::fromLatin1(QMetaType::typeName(future.userType())));
    }
    return wrapper;
}

} // namespace

namespace QuickFuture {

Future::Future(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    // Without an engine no creator is built, and m_promiseCreator stays undefined, so promise
    // warns.
    if (!m_engine)
        return;
    QQmlComponent component(engine);
    // The source is compiled from memory, so there is no URL to give.
    component.setData(promiseCreatorSource, QUrl());
    // Checked first: creating a component in error would log its own warning.
    if (!component.isReady())
        return;
    // The created object is wrapped as a JavaScript value, so promise can call its create
    // function.
    if (QObject *creator = component.create())
        m_promiseCreator = engine->newQObject(creator);
}

bool Future::isFinished(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future");
    return wrapper && wrapper->isFinished(future);
}

bool Future::isRunning(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future");
    return wrapper && wrapper->isRunning(future);
}

bool Future::isCanceled(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future.isCanceled");
    return wrapper && wrapper->isCanceled(future);
}

int Future::progressValue(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future.progressValue");
    return wrapper ? wrapper->progressValue(future) : 0;
}

int Future::progressMinimum(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future.progressMinimum");
    return wrapper ? wrapper->progressMinimum(future) : 0;
}

int Future::progressMaximum(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future.progressMaximum");
    return wrapper ? wrapper->progressMaximum(future) : 0;
}

void Future::onFinished(const QVariant &future, const QJSValue &func)
{
    if (VariantWrapperBase *wrapper = adapter(future, "Future"))
        wrapper->onFinished(m_engine, future, func);
}

void Future::onCanceled(const QVariant &future, const QJSValue &func)
{
    if (VariantWrapperBase *wrapper = adapter(future, "Future"))
        wrapper->onCanceled(m_engine, future, func);
}

void Future::onProgressValueChanged(const QVariant &future, const QJSValue &func)
{
    if (VariantWrapperBase *wrapper = adapter(future, "Future.onProgressValueChanged"))
        wrapper->onProgressValueChanged(m_engine, future, func);
}

QVariant Future::result(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future");
    return wrapper ? wrapper->result(future) : QVariant();
}

QVariant Future::results(const QVariant &future)
{
    VariantWrapperBase *wrapper = adapter(future, "Future");
    return wrapper ? wrapper->results(future) : QVariant();
}

QJSValue Future::promise(const QJSValue &future)
{
    // On an undefined creator, the property is undefined and not callable.
    QJSValue create = m_promiseCreator.property(QStringLiteral("create"));
    // create runs with the creator as its this object and the future as its only argument.
    const QJSValue promise = create.isCallable() ? create.callWithInstance(m_promiseCreator, {future})
                                                 : QJSValue();
    // Without the promise module there is nothing to call: warn as for a
    // failed call instead of answering undefined silently.
    if (!create.isCallable() || promise.isError()) {
        qWarning("Future.promise: QuickPromise is not installed or setup properly");
        return QJSValue();
    }
    return promise;
}

void Future::sync(const QVariant &future, const QString &propertyInFuture, QObject *target,
                  const QString &propertyInTarget)
{
    if (VariantWrapperBase *wrapper = adapter(future, "Future"))
        wrapper->sync(future, propertyInFuture, target, propertyInTarget);
}

void Future::sync(const QVariant &future, const QString &propertyInFuture, QObject *target)
{
    // The target property name is passed on empty; what the adapter does with it is up to the
    // adapter.
    sync(future, propertyInFuture, target, QString());
}

} // namespace QuickFuture
