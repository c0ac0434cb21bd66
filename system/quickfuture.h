#pragma once

#include <QCoreApplication>
#include <QDebug>
#include <QFuture>
#include <QFutureWatcher>
#include <QJSEngine>
#include <QJSValue>
#include <QMetaType>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

#include <functional>
#include <type_traits>

// QML cannot use a QFuture<T> by itself. Native services hand futures to QML
// wrapped in a QVariant; the `Future` singleton looks up, by the variant's
// meta-type id, an adapter that unwraps that future type and answers for it.
//
// A service registers its future type once, while the application object is
// constructed:
//
//     QuickFuture::registerType<VideoImporter::Reply>("QFuture<VideoImporter::Reply>",
//                                                     replyToMap);
//
// The name must be exactly the one moc sees in the service's invokable
// signatures: QML finds the return type by that text. Write the qualified
// name there too (QFuture<VideoImporter::Reply>, not QFuture<Reply>).
namespace QuickFuture {

class VariantWrapperBase
{
public:
    virtual ~VariantWrapperBase() = default;
    virtual bool isPaused(const QVariant &future) = 0;
    virtual bool isFinished(const QVariant &future) = 0;
    virtual bool isRunning(const QVariant &future) = 0;
    virtual bool isCanceled(const QVariant &future) = 0;
    virtual int progressValue(const QVariant &future) = 0;
    virtual int progressMinimum(const QVariant &future) = 0;
    virtual int progressMaximum(const QVariant &future) = 0;
    virtual QVariant result(const QVariant &future) = 0;
    virtual QVariant results(const QVariant &future) = 0;
    virtual void onFinished(QPointer<QQmlEngine> engine, const QVariant &future, const QJSValue &func) = 0;
    virtual void onCanceled(QPointer<QQmlEngine> engine, const QVariant &future, const QJSValue &func) = 0;
    virtual void onProgressValueChanged(QPointer<QQmlEngine> engine, const QVariant &future,
                                        const QJSValue &func) = 0;
    virtual void sync(const QVariant &future, const QString &propertyInFuture, QObject *target,
                      const QString &propertyInTarget) = 0;
};

// Installs `wrapper` for the meta-type `typeId` and takes ownership of it. A
// type registered before keeps its first adapter; the new one is deleted.
void registerType(int typeId, VariantWrapperBase *wrapper);

// The adapter for `typeId`, or null.
VariantWrapperBase *wrapperFor(int typeId);

// Logs a JavaScript error value as "file:line: name: message".
void reportScriptError(const QJSValue &error);

template <typename T>
class VariantWrapper : public VariantWrapperBase
{
public:
    using Converter = std::function<QVariant(const T *)>;

    // Optional: turns one result into what `result` and `results` give QML.
    Converter converter;

    explicit VariantWrapper(int futureTypeId) : m_futureTypeId(futureTypeId) {}

    // A value of another type gives a default future (canceled and finished).
    QFuture<T> future(const QVariant &value) const
    {
        if (value.userType() != m_futureTypeId)
            return QFuture<T>();
        return *static_cast<const QFuture<T> *>(value.constData());
    }

    bool isPaused(const QVariant &f) override { return future(f).isPaused(); }
    bool isFinished(const QVariant &f) override { return future(f).isFinished(); }
    bool isRunning(const QVariant &f) override { return future(f).isRunning(); }
    bool isCanceled(const QVariant &f) override { return future(f).isCanceled(); }
    int progressValue(const QVariant &f) override { return future(f).progressValue(); }
    int progressMinimum(const QVariant &f) override { return future(f).progressMinimum(); }
    int progressMaximum(const QVariant &f) override { return future(f).progressMaximum(); }

    QVariant result(const QVariant &f) override
    {
        if constexpr (std::is_void_v<T>) {
            Q_UNUSED(f)
            return QVariant();
        } else {
            const QFuture<T> fut = future(f);
            if (!fut.isResultReadyAt(0)) {
                qWarning("Future.result(): The result is not ready!");
                return QVariant();
            }
            return convert(fut.resultAt(0));
        }
    }

    QVariant results(const QVariant &f) override
    {
        if constexpr (std::is_void_v<T>) {
            Q_UNUSED(f)
            return QVariant();
        } else {
            const QFuture<T> fut = future(f);
            if (fut.resultCount() == 0) {
                qWarning("Future.results(): The result is not ready!");
                return QVariant();
            }
            // Only results that are there: never block the GUI thread on a
            // result a running job has not reported yet.
            QVariantList list;
            for (int i = 0; fut.isResultReadyAt(i); ++i)
                list.append(convert(fut.resultAt(i)));
            return list;
        }
    }

    void onFinished(QPointer<QQmlEngine> engine, const QVariant &f, const QJSValue &func) override
    {
        callOnce(engine, f, func, "Future.onFinished: Callback is not callable", &QFuture<T>::isFinished,
                 &QFutureWatcher<T>::finished);
    }

    void onCanceled(QPointer<QQmlEngine> engine, const QVariant &f, const QJSValue &func) override
    {
        callOnce(engine, f, func, "Future.onCanceled: Callback is not callable", &QFuture<T>::isCanceled,
                 &QFutureWatcher<T>::canceled);
    }

    void onProgressValueChanged(QPointer<QQmlEngine> engine, const QVariant &f,
                                const QJSValue &func) override
    {
        if (!func.isCallable()) {
            qWarning("Future.onProgressValueChanged: Callback is not callable");
            return;
        }
        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcher<T>::progressValueChanged, [engine, func](int value) {
            if (!engine)
                return;
            const QJSValue returned = QJSValue(func).call({QJSValue(value)});
            if (returned.isError())
                reportScriptError(returned);
        });
        // No progress call arrives after the future has finished.
        QObject::connect(watcher, &QFutureWatcher<T>::finished, [watcher]() {
            watcher->disconnect();
            watcher->deleteLater();
        });
        watcher->setFuture(future(f));
    }

    void sync(const QVariant &f, const QString &propertyInFuture, QObject *target,
              const QString &propertyInTarget) override
    {
        const QFuture<T> fut = future(f);
        const QPointer<QObject> guardedTarget(target);
        const QByteArray targetProperty =
            (propertyInTarget.isEmpty() ? propertyInFuture : propertyInTarget).toUtf8();
        auto update = [fut, guardedTarget, targetProperty, propertyInFuture]() {
            if (!guardedTarget)
                return;
            bool value = false;
            if (propertyInFuture == QLatin1String("isFinished"))
                value = fut.isFinished();
            else if (propertyInFuture == QLatin1String("isRunning"))
                value = fut.isRunning();
            else if (propertyInFuture == QLatin1String("isPaused"))
                value = fut.isPaused();
            else
                qWarning().noquote() << QStringLiteral("Future: Unknown property: %1").arg(propertyInFuture);
            guardedTarget->setProperty(targetProperty.constData(), value);
        };
        update();
        if (fut.isFinished())
            return;

        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcher<T>::canceled, update);
        QObject::connect(watcher, &QFutureWatcher<T>::paused, update);
        QObject::connect(watcher, &QFutureWatcher<T>::resumed, update);
        QObject::connect(watcher, &QFutureWatcher<T>::started, update);
        QObject::connect(watcher, &QFutureWatcher<T>::finished, [watcher, update]() {
            update();
            watcher->deleteLater();
        });
        watcher->setFuture(fut);
    }

private:
    template <typename U = T>
    QVariant convert(const U &value) const
    {
        if (converter)
            return converter(&value);
        if constexpr (QMetaTypeId2<U>::Defined)
            return QVariant::fromValue(value);
        else
            return QVariant();
    }

    // The callback argument is result 0 in its native form: the converter
    // serves only types the script engine cannot take as they are.
    template <typename U = T>
    static QJSValue scriptValue(QJSEngine *engine, const U &value, const Converter &converter)
    {
        if constexpr (QMetaTypeId2<U>::Defined)
            return engine->toScriptValue(value);
        else
            return converter ? engine->toScriptValue(converter(&value)) : QJSValue();
    }

    // Runs `func` with result 0 while the engine lives. Holds no pointer to
    // the adapter, so a queued call never outlives what it uses.
    std::function<void()> invocation(QPointer<QQmlEngine> engine, const QFuture<T> &fut,
                                     const QJSValue &func) const
    {
        return [converter = converter, engine, fut, func]() {
            if (!engine)
                return;
            QJSValueList args;
            if constexpr (!std::is_void_v<T>) {
                // A future canceled before its first result has none to give;
                // waiting for it would block for ever.
                if (fut.isResultReadyAt(0))
                    args.append(scriptValue(engine.data(), fut.resultAt(0), converter));
            } else {
                Q_UNUSED(converter)
            }
            const QJSValue returned = QJSValue(func).call(args);
            if (returned.isError())
                reportScriptError(returned);
        };
    }

    // Calls `func` once the future has reached the state that `happened`
    // reads, on a later event-loop turn even when it is there already.
    template <typename Signal>
    void callOnce(QPointer<QQmlEngine> engine, const QVariant &f, const QJSValue &func,
                  const char *notCallable, bool (QFuture<T>::*happened)() const, Signal signal) const
    {
        if (!func.isCallable()) {
            qWarning("%s", notCallable);
            return;
        }
        const QFuture<T> fut = future(f);
        const std::function<void()> invoke = invocation(engine, fut, func);
        if ((fut.*happened)()) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), invoke, Qt::QueuedConnection);
            return;
        }
        // The watcher goes once the future has finished (a cancel comes
        // before the finish).
        auto *watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, signal, invoke);
        QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, &QObject::deleteLater);
        watcher->setFuture(fut);
    }

    int m_futureTypeId;
};

// Registers QFuture<T> with the meta-type system under `futureTypeName` (once;
// later calls reuse the id) and installs a VariantWrapper<T> for it.
template <typename T>
int registerType(const char *futureTypeName)
{
    const int typeId = qRegisterMetaType<QFuture<T>>(futureTypeName);
    registerType(typeId, new VariantWrapper<T>(typeId));
    return typeId;
}

// As above, with a converter that turns each result into what `result` and
// `results` hand to QML.
template <typename T, typename Converter>
int registerType(const char *futureTypeName, Converter converter)
{
    const int typeId = qRegisterMetaType<QFuture<T>>(futureTypeName);
    auto *wrapper = new VariantWrapper<T>(typeId);
    wrapper->converter = [converter](const T *value) { return QVariant::fromValue(converter(*value)); };
    registerType(typeId, wrapper);
    return typeId;
}

} // namespace QuickFuture
