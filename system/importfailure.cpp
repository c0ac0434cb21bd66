#include "importfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace ImportFailure {

const char *const Unreadable = "cannot be read";
const char *const NotARecording = "not a camera recording";
const char *const CutShort = "cut short";
const char *const Damaged = "damaged";
const char *const NoVideo = "holds no video";
const char *const NotStored = "cannot be added to the recording store";

namespace {

// Top-level box types of an ISO media file; anything else at the top means
// the file is of another kind.
bool isTopLevelType(const QByteArray &type)
{
    static const char *const types[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "uuid",
                                        "styp", "moof", "mfra", "meta", "pdin", "sidx", "udta"};
    for (const char *known : types) {
        if (type == known)
            return true;
    }
    return false;
}

} // namespace

bool endsBeforeItsBoxes(const QString &localPath)
{
    QFile file(localPath);
    // Only regular files: opening a pipe would block.
    if (!QFileInfo(localPath).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    qint64 offset = 0;
    while (offset < fileSize) {
        if (!file.seek(offset))
            return false;
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            return offset > 0;  // a box header cut off after whole boxes
        qint64 size = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (!isTopLevelType(type))
            return false;
        if (size == 1) {
            if (header.size() < 16)
                return true;
            size = qint64(qFromBigEndian<quint64>(header.constData() + 8));
        } else if (size == 0) {
            return false;  // the box runs to the end of the file by definition
        }
        if (size < 8)
            return false;
        if (size > fileSize - offset)
            return true;
        offset += size;
    }
    return false;
}

QString whyUnopenable(const QString &localPath)
{
    const QFileInfo info(localPath);
    QFile file(localPath);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QString::fromLatin1(Unreadable);
    file.close();
    return QString::fromLatin1(endsBeforeItsBoxes(localPath) ? CutShort : NotARecording);
}

QString whyReadingStopped(const QString &localPath)
{
    return QString::fromLatin1(endsBeforeItsBoxes(localPath) ? CutShort : Damaged);
}

} // namespace ImportFailure
