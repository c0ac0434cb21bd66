#include "samplefiles.h"

#include "recordingformat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlEngine>
#include <QtDebug>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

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

QString SampleFiles::cutShort(const QString &fileName, const QString &source, double share)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = in.read(qint64(in.size() * share));
    const QString path = m_dir.filePath(fileName);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(head) != head.size()) {
        qWarning() << "SampleFiles: cannot write" << path << out.errorString();
        return QString();
    }
    return path;
}

QString SampleFiles::makeFifo(const QString &fileName)
{
    const QString path = m_dir.filePath(fileName);
#if defined(_WIN32)
    Q_UNUSED(path)
    return QString();
#else
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        qWarning() << "SampleFiles: cannot make the pipe" << path;
        return QString();
    }
    return path;
#endif
}

QString SampleFiles::renameRule(const QString &fileName, const QString &source, const QString &from,
                                const QString &to)
{
    const QString path = m_dir.filePath(fileName);
    QFile::remove(path);
    clipscan::RecordingInfo info;
    std::string error;
    if (!QFile::copy(source, path) || !clipscan::readRecordingInfo(QFile::encodeName(path).toStdString(), &info, &error)
        || !info.userData(clipscan::RulesTag)) {
        qWarning() << "SampleFiles: cannot read the rules of" << source << error.c_str();
        return QString();
    }
    // The rule's name is a key of its type's object: "Door":{...}.
    auto quoted = [](const QString &text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2) + ':';
    };
    QByteArray rules = QByteArray::fromStdString(*info.userData(clipscan::RulesTag));
    rules.replace(quoted(from), quoted(to));
    if (!clipscan::addUserData(QFile::encodeName(path).toStdString(),
                               {{clipscan::RulesBoxType, rules.toStdString()}}, &error)) {
        qWarning() << "SampleFiles: cannot write the rules of" << path << error.c_str();
        return QString();
    }
    return path;
}
