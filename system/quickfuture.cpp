/*
 * Keeps one process-wide table from a future's meta-type id to the adapter that answers for it.
 * `registerType` fills the table while the application object is built, and the `Future` singleton
 * reads it through `wrapperFor`. `registerQuickFutureTypes` installs adapters for the built-in
 * result types and then registers the singleton.
 */
#include "quickfuture.h"

#include "futurefacade.h"
#include "qmltypes.h"

#include <QByteArray>
#include <QMap>
#include <QQmlEngine>
#include <QSize>

namespace {

// Filled while the application object is constructed, read afterwards; the
// adapters go with the application object.
QMap<int, QuickFuture::VariantWrapperBase *> &adapters()
{
    // Built on first use, so registration works from start-up routines in any file.
    static QMap<int, QuickFuture::VariantWrapperBase *> table;
    return table;
}

QObject *createFuture(QQmlEngine *engine, QJSEngine *)
{
    // Each engine gets its own instance, which keeps a pointer to that engine.
    return new QuickFuture::Future(engine);
}

} // namespace

namespace QuickFuture {

void registerType(int typeId, VariantWrapperBase *wrapper)
{
    // The first registration wins: a duplicate logs a warning and deletes the new adapter, which
    // the caller has already handed over.
    if (adapters().contains(typeId)) {
        qWarning().noquote() << QStringLiteral("QuickFuture::registerType:It is already registered:%1")
                                    .arg(QString::fromLatin1(QMetaType::typeName(typeId)));
        delete wrapper;
        return;
    }
    adapters().insert(typeId, wrapper);
}

VariantWrapperBase *wrapperFor(int typeId)
{
    return adapters().value(typeId, nullptr);
}

void reportScriptError(const QJSValue &error)
{
    qWarning().noquote() << QStringLiteral("%1:%2: %3: %4")
                                .arg(error.property(QStringLiteral("fileName")).toString(),
                                     error.property(QStringLiteral("lineNumber")).toString(),
                                     error.property(QStringLiteral("name")).toString(),
                                     error.property(QStringLiteral("message")).toString());
}

} // namespace QuickFuture

void registerQuickFutureTypes()
{
    // Release the adapters together with the application object.
    auto *releaser = new QObject(QCoreApplication::instance());
    QObject::connect(releaser, &QObject::destroyed, []() {
        // The releaser is a child of the application object, so this runs when that object is
        // destroyed.
        qDeleteAll(adapters());
        adapters().clear();
    });

    // These names must match the return types moc sees, or QML cannot find the adapter.
    QuickFuture::registerType<QString>("QFuture<QString>");
    QuickFuture::registerType<int>("QFuture<int>");
    QuickFuture::registerType<void>("QFuture<void>");
    QuickFuture::registerType<bool>("QFuture<bool>");
    QuickFuture::registerType<qreal>("QFuture<qreal>");
    QuickFuture::registerType<QByteArray>("QFuture<QByteArray>");
    QuickFuture::registerType<QVariant>("QFuture<QVariant>");
    QuickFuture::registerType<QVariantMap>("QFuture<QVariantMap>");
    QuickFuture::registerType<QSize>("QFuture<QSize>");

    // The same singleton is offered under two module names, "Future" and "QuickFuture", both at
    // version 1.0.
    qmlRegisterSingletonType<QuickFuture::Future>("Future", 1, 0, "Future", createFuture);
    qmlRegisterSingletonType<QuickFuture::Future>("QuickFuture", 1, 0, "Future", createFuture);
}
