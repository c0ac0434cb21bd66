/*
 * Swaps command-line arguments whose decoded text no longer names a file for symbolic links to the
 * raw bytes. openableArguments matches each argument that holds a replacement character with an
 * unused raw argument that decodes the same way. It calls linkTo when encoding the text does not
 * give back the bytes. linkTo makes the temporary folder on first use.
 */
#include "rawnamelinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QVector>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

RawNameLinks::RawNameLinks() = default;

RawNameLinks::~RawNameLinks() = default;

QStringList RawNameLinks::openableArguments(const QStringList &decoded, const QList<QByteArray> &raw)
{
    QStringList result = decoded;
    // The used flags stop a name given twice from matching the same raw argument both times.
    QVector<bool> used(raw.size(), false);
    for (QString &argument : result) {
        // The decoder marks the bytes it could not read so.
        if (!argument.contains(QChar::ReplacementCharacter))
            continue;
        // The first unused raw argument that decodes to this text: Qt may
        // have taken its own options out of the decoded list.
        for (int i = 0; i < raw.size(); ++i) {
            if (used[i] || QFile::decodeName(raw[i]) != argument)
                continue;
            used[i] = true;
            // Text that encodes back to its bytes already opens the file, so it gets no link.
            if (QFile::encodeName(argument) != raw[i]) {
                const QString link = linkTo(raw[i]);
                if (!link.isEmpty())
                    argument = link;
            }
            break;
        }
    }
    return result;
}

QString RawNameLinks::linkTo(const QByteArray &rawPath)
{
#ifdef Q_OS_UNIX
    if (!m_dir) {
        const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        m_dir.reset(new QTemporaryDir(QDir(temp).filePath(
                QStringLiteral("countproof-%1-XXXXXX").arg(QCoreApplication::applicationPid()))));
    }
    if (!m_dir->isValid()) {
        qWarning().noquote() << "Cannot make a folder for links to files with undecodable names:"
                             << m_dir->errorString();
        return QString();
    }
    QByteArray target = rawPath;
    if (!target.startsWith('/'))
        target = QFile::encodeName(QDir::currentPath()) + '/' + target;
    const int slash = target.lastIndexOf('/');
    // Latin-1 maps every byte to a character, so the link's name holds no replacement character.
    const QString name = QString::fromLatin1(target.mid(slash + 1));
    // One folder per link: two names may read the same.
    const QString folder = m_dir->filePath(QString::number(++m_links));
    const QString link = folder + QLatin1Char('/') + name;
    if (!QDir().mkdir(folder)
        || ::symlink(target.constData(), QFile::encodeName(link).constData()) != 0) {
        qWarning().noquote() << "Cannot make a link to" << QString::fromLatin1(target);
        return QString();
    }
    return link;
#else
    Q_UNUSED(rawPath)
    return QString();
#endif
}

QList<QByteArray> rawCommandLine()
{
    QList<QByteArray> arguments;
#ifdef Q_OS_LINUX
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return arguments;
    QByteArray bytes = cmdline.readAll();
    // Each argument ends with a NUL. Dropping the last one keeps split from adding an empty item,
    // and then the program's own path is removed.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    arguments = bytes.split('\0');
    if (!arguments.isEmpty())
        arguments.removeFirst();
#endif
    return arguments;
}
