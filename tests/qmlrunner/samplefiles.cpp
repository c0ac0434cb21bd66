#include "samplefiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QtDebug>

namespace {

void registerSampleFiles()
{
    qmlRegisterSingletonType<SampleFiles>(
        "Countproof.Testing", 1, 0, "SampleFiles",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new SampleFiles(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerSampleFiles)

QString SampleFiles::generate(const QString &fileName, const QStringList &arguments)
{
    const QString generator = qEnvironmentVariable("COUNTPROOF_SAMPLEGEN");
    const QString out = m_dir.filePath(fileName);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(generator, QStringList{QStringLiteral("--out"), out} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << "SampleFiles: the generator" << generator << "failed for" << fileName
                   << process.errorString();
        return QString();
    }
    return out;
}

QString SampleFiles::write(const QString &fileName, const QString &content)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8()) < 0) {
        qWarning() << "SampleFiles: cannot write" << path << file.errorString();
        return QString();
    }
    return path;
}

QString SampleFiles::read(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool SampleFiles::exists(const QString &path) const
{
    return QFileInfo::exists(path);
}
