// A small tmpfs, mounted for one test and filled to the last byte, so that
// writes fail as they do on a full disk (ENOSPC). Mounting needs root (the
// tests run as root in CI); elsewhere the test is skipped with a message.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

class FullDisk
{
public:
    FullDisk()
    {
        if (!m_point.isValid()) {
            m_why = QStringLiteral("no folder to mount on");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_point.path()).constData(), "tmpfs", 0, "size=64k,mode=0755")
            != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs here (%1); run as root to test a full disk")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }

    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_point.path()).constData(), MNT_DETACH);
    }

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_why; }
    QString path() const { return m_point.path(); }
    QString filePath(const QString &name) const { return m_point.filePath(name); }

    // Takes every free block: afterwards not one more byte can be written.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // The last partial block too.
        while (filler.write(block.constData(), 1) == 1) {
        }
        return true;
    }

private:
    QTemporaryDir m_point;
    bool m_mounted = false;
    QString m_why;
};

// QSKIP unless a full disk can be had.
#define REQUIRE_FULL_DISK(disk)                                                                    \
    do {                                                                                           \
        if (!(disk).isMounted())                                                                   \
            QSKIP(qPrintable((disk).whyNot()));                                                    \
    } while (false)
