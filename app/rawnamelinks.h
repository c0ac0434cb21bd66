#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Recordings whose file names are bytes that the locale's encoding cannot
// decode (a Latin-1 "caf\xE9.mp4" from an old USB stick, in a UTF-8 session).
// Qt decodes such a name with a replacement character, and the text no
// longer names the file; the media reader and the playback cell take UTF-8
// paths. Such a file is reached through a link with a decodable name, made
// in a private folder of this program (mode 0700, removed with this object),
// that points to the file's own bytes.
class RawNameLinks
{
public:
    RawNameLinks();
    ~RawNameLinks();

    // `decoded` (the arguments as Qt gives them), with every argument whose
    // text does not encode back to its bytes in `raw` (the same arguments as
    // the bytes the program was given) replaced by the path of a link to the
    // file those bytes name. Arguments whose bytes cannot be found, or for
    // which no link can be made, stay as they are.
    QStringList openableArguments(const QStringList &decoded, const QList<QByteArray> &raw);

    // The path of a link to the file named by `rawPath` (bytes; relative to
    // the current folder unless absolute), named with its last component
    // read as Latin-1; "" when no link could be made.
    QString linkTo(const QByteArray &rawPath);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_links = 0;
};

// The program's arguments as the bytes it was started with, without the
// program itself; empty where the platform does not tell.
QList<QByteArray> rawCommandLine();
