/*
 * Registers the StoreProbe singleton at application startup and implements its two readers: a
 * recursive listing of files and a read-only SQLite query whose rows come back as nested variant
 * lists. query opens a connection with a fixed name, runs the statement, and removes the
 * connection again once the inner scope has dropped its handle, so each call starts from a new
 * connection.
 */
#include "storeprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

namespace {

void registerStoreProbe()
{
    qmlRegisterSingletonType<StoreProbe>(
        "Countproof.Testing", 1, 0, "StoreProbe",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new StoreProbe(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerStoreProbe)

QStringList StoreProbe::files(const QString &folder) const
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

QVariantList StoreProbe::query(const QString &path, const QString &sql) const
{
    QVariantList rows;
    const QString connection = QStringLiteral("StoreProbe");
    {
        // The connection name is fixed, so two calls must not overlap; the removeDatabase at the
        // end frees the name for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            qWarning().noquote() << "StoreProbe: cannot open" << path << db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A failed statement only warns; q.next() then yields no rows, so the result is an
            // empty list.
            if (!q.exec(sql))
                qWarning().noquote() << "StoreProbe:" << q.lastError().text();
            while (q.next()) {
                QVariantList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values.append(q.value(i));
                rows.append(QVariant(values));
            }
            db.close();
        }
    }
    // Runs after the block so that db, the last handle on the connection, is already destroyed; Qt
    // warns that a connection is still in use when it is removed while a handle lives.
    QSqlDatabase::removeDatabase(connection);
    return rows;
}
