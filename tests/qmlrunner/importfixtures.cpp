/*
 * Registers ImportFixtures as a QML singleton whose temporary folder holds everything it makes.
 * generate runs the sample generator into that folder and asks for a ground-truth CSV beside the
 * recording, and truth parses that CSV back. path and writeFile place other inputs in the same
 * folder. files lists what an import left below a folder, and query reads SQLite rows through a
 * short-lived read-only connection. Together they let a test compare what the import wrote with
 * the generator's truth.
 */
#include "importfixtures.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

void registerImportFixtures()
{
    qmlRegisterSingletonType<ImportFixtures>(
        "Countproof.Testing", 1, 0, "ImportFixtures",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new ImportFixtures(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerImportFixtures)

QString ImportFixtures::generate(const QString &fileName, const QStringList &arguments)
{
    const QString out = path(fileName);
    QProcess process;
    // The generator's error output goes to the runner's own, so its messages appear in the test
    // log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(qEnvironmentVariable("COUNTPROOF_SAMPLEGEN"),
                  QStringList{"--out", out, "--truth", out + ".csv"} + arguments);
    // Allows 120 s; a timeout, crash or nonzero exit all give "".
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << "ImportFixtures: generating" << fileName << "failed:"
                             << process.errorString();
        return QString();
    }
    return out;
}

QString ImportFixtures::path(const QString &fileName) const
{
    // QTemporaryDir::filePath joins the name to the folder, which by default is deleted together
    // with this object.
    return m_folder.filePath(fileName);
}

QString ImportFixtures::writeFile(const QString &fileName, const QString &content)
{
    QFile file(path(fileName));
    // Truncate so that rewriting a longer file leaves no old tail; a failed open gives "".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content.toUtf8());
    // The full path, ready to hand to the code under test.
    return file.fileName();
}

QVariantList ImportFixtures::truth(const QString &recordingPath) const
{
    QVariantList rows;
    QFile file(recordingPath + ".csv");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "ImportFixtures: no truth file for" << recordingPath;
        return rows;
    }
    QTextStream in(&file);
    // Skips the header row.
    in.readLine();  // header
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(',');
        // Only rows with exactly three fields count: "12,1,0" becomes {second: 12, in: 1, out: 0}.
        if (fields.size() == 3)
            rows.append(QVariantMap{{"second", fields[0].toLongLong()},
                                    {"in", fields[1].toInt()},
                                    {"out", fields[2].toInt()}});
    }
    return rows;
}

QStringList ImportFixtures::files(const QString &folder) const
{
    QStringList found;
    // Walks regular files recursively, so folders themselves are not listed.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

QVariantList ImportFixtures::query(const QString &path, const QString &sql) const
{
    QVariantList rows;
    // The inner block destroys db and q before removeDatabase, because Qt expects no live handle
    // on a connection it removes.
    const QString connection = QStringLiteral("ImportFixtures");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Opened read-only so the check cannot change the store.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            qWarning().noquote() << "ImportFixtures: cannot open" << path << db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A failed statement leaves q inactive, so the loop below reads no rows.
            if (!q.exec(sql))
                qWarning().noquote() << "ImportFixtures:" << q.lastError().text();
            while (q.next()) {
                QVariantList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values.append(q.value(i));
                // Each row is appended as one nested list, so the result is a list of lists.
                rows.append(QVariant(values));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}
