/*
 * Registers SampleFiles as a QML singleton that makes test inputs in the folder m_dir. It can
 * produce generated recordings, written text, truncated copies, a named pipe, a fragmented
 * recording cut in the middle of a fragment, and a copy with a renamed rule. The fragment work
 * walks the ISO base-media box structure by hand. Every box starts with a four-byte big-endian
 * size and a four-byte type, which the helpers read, write and scan. The methods that make files
 * return the new path, or "" on failure.
 */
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
    // Unlike ImportFixtures.generate, no --truth file is requested.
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
    // A missing or unreadable file gives "", the same as an empty one.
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
    // A 1000-byte source with share 0.25 keeps the first 250 bytes; the cast drops any fraction.
    const QByteArray head = in.read(qint64(in.size() * share));
    const QString path = m_dir.filePath(fileName);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(head) != head.size()) {
        qWarning() << "SampleFiles: cannot write" << path << out.errorString();
        return QString();
    }
    return path;
}

namespace {

quint32 boxSizeAt(const QByteArray &bytes, qint64 at)
{
    // Callers keep at + 8 within the data, so all four bytes exist.
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    // Big-endian: the bytes 00 00 01 00 give 256.
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void setBoxSizeAt(QByteArray *bytes, qint64 at, quint32 size)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[int(at) + i] = char(size >> (24 - 8 * i));
}

// The child boxes of type `type` in [from, to): their offsets.
QList<qint64> boxesIn(const QByteArray &bytes, qint64 from, qint64 to, const QByteArray &type)
{
    QList<qint64> found;
    // Hops from sibling to sibling by their sizes and stops when fewer than 8 bytes remain for a
    // header.
    for (qint64 at = from; at + 8 <= to;) {
        const quint32 size = boxSizeAt(bytes, at);
        if (bytes.mid(int(at) + 4, 4) == type)
            found << at;
        // A size of 0 ("to the end") or 1 (a 64-bit size follows) cannot advance the walk. It
        // stops there, after any match at that box is recorded.
        if (size < 8)
            break;
        at += size;
    }
    return found;
}

}  // namespace

QString SampleFiles::fragmentedCut(const QString &fileName, const QString &source)
{
    const QString path = m_dir.filePath(fileName);
    // Data offsets relative to each moof, so that the user data put back
    // into the movie box below moves nothing they point at.
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -map 0 with -c copy keeps every stream unchanged; frag_keyframe starts a fragment at each
    // keyframe, and empty_moov writes a movie box with no samples first.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-i", source, "-map", "0", "-c", "copy",
                  "-movflags", "frag_keyframe+empty_moov+default_base_moof", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit
        || ffmpeg.exitCode() != 0) {
        qWarning() << "SampleFiles: ffmpeg failed to fragment" << source << ffmpeg.errorString();
        return QString();
    }
    QFile in(source);
    QFile file(path);
    // Opened ReadWrite so the fragmented file can be rewritten in place below.
    if (!in.open(QIODevice::ReadOnly) || !file.open(QIODevice::ReadWrite))
        return QString();
    const QByteArray original = in.readAll();
    QByteArray bytes = file.readAll();

    // FFmpeg leaves the camera's user data (rules, clock) out: the source's
    // udta goes back at the end of the movie box, FFmpeg's own is renamed.
    const QList<qint64> sourceMoov = boxesIn(original, 0, original.size(), "moov");
    const QList<qint64> moov = boxesIn(bytes, 0, bytes.size(), "moov");
    if (sourceMoov.isEmpty() || moov.isEmpty())
        return QString();
    // Children start 8 bytes into the movie box: a moov at 32 of size 1000 holds its children in
    // [40, 1032).
    const qint64 sourceMoovEnd = sourceMoov[0] + boxSizeAt(original, sourceMoov[0]);
    const QList<qint64> sourceUdta = boxesIn(original, sourceMoov[0] + 8, sourceMoovEnd, "udta");
    if (sourceUdta.isEmpty())
        return QString();
    // The whole first udta of the source, header included.
    const QByteArray udta = original.mid(int(sourceUdta[0]), int(boxSizeAt(original, sourceUdta[0])));
    const qint64 moovEnd = moov[0] + boxSizeAt(bytes, moov[0]);
    for (qint64 at : boxesIn(bytes, moov[0] + 8, moovEnd, "udta"))
        bytes.replace(int(at) + 4, 4, "free");
    // Inserting at the movie box's end and then growing its size by the udta's makes the udta its
    // last child. A moov at 40 of size 1000 with a 120-byte udta becomes 1120.
    bytes.insert(int(moovEnd), udta);
    setBoxSizeAt(&bytes, moov[0], quint32(moovEnd - moov[0] + udta.size()));

    // The power fails halfway through the last fragment's data.
    qint64 lastData = -1;
    bool afterMoof = false;
    // Walks the top-level boxes; lastData ends at the last mdat that follows a moof, so a data box
    // before any fragment is never chosen.
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        const quint32 size = boxSizeAt(bytes, at);
        const QByteArray type = bytes.mid(int(at) + 4, 4);
        if (type == "moof")
            afterMoof = true;
        else if (type == "mdat" && afterMoof)
            lastData = at;
        if (size < 8)
            break;
        at += size;
    }
    if (lastData < 0) {
        qWarning() << "SampleFiles: no fragment to cut in" << path;
        return QString();
    }
    // Keeps the mdat header and half its payload: an mdat at 5000 of size 2008 is cut at 5000 + 8
    // + 1000 = 6008.
    bytes.truncate(int(lastData + 8 + (boxSizeAt(bytes, lastData) - 8) / 2));
    // Without resize(0), the longer old content would remain after the shorter new bytes.
    if (!file.resize(0) || !file.seek(0) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString SampleFiles::makeFifo(const QString &fileName)
{
    const QString path = m_dir.filePath(fileName);
#if defined(_WIN32)
    // Named pipes are not made on Windows; the result is "".
    Q_UNUSED(path)
    return QString();
#else
    // The pipe is readable and writable by the owner only, and creating it fails if the path
    // already exists.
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
    // QFile::copy does not overwrite an existing file, so any earlier one is removed first.
    QFile::remove(path);
    clipscan::RecordingInfo info;
    std::string error;
    // Fails unless the copy succeeds, its recording info reads, and that info holds rules user
    // data.
    if (!QFile::copy(source, path) || !clipscan::readRecordingInfo(QFile::encodeName(path).toStdString(), &info, &error)
        || !info.userData(clipscan::RulesTag)) {
        qWarning() << "SampleFiles: cannot read the rules of" << source << error.c_str();
        return QString();
    }
    // The rule's name is a key of its type's object: "Door":{...}.
    auto quoted = [](const QString &text) {
        // JSON-encoding a one-element array escapes the name; stripping the brackets and adding a
        // colon turns Door into "Door": as a byte string.
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2) + ':';
    };
    QByteArray rules = QByteArray::fromStdString(*info.userData(clipscan::RulesTag));
    // Every key equal to the old name is replaced; a string value that happens to equal the name
    // is left alone, because in JSON a value is never followed by a colon.
    rules.replace(quoted(from), quoted(to));
    // The edited rules are written into the copy under RulesBoxType, and the source file is left
    // as it was.
    if (!clipscan::addUserData(QFile::encodeName(path).toStdString(),
                               {{clipscan::RulesBoxType, rules.toStdString()}}, &error)) {
        qWarning() << "SampleFiles: cannot write the rules of" << path << error.c_str();
        return QString();
    }
    return path;
}
