// Collects the log while a capture lives, so that a case can demand exactly
// the messages it expects and no others. Import jobs log from pool threads.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    enum Filter { Everything, WarningsOnly };

    explicit LogCapture(Filter filter = Everything)
    {
        QMutexLocker lock(&mutex());
        warningsOnly() = filter == WarningsOnly;
        collected().clear();
        m_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // What the latest capture collected; still there after it has ended.
    static QStringList messages()
    {
        QMutexLocker lock(&mutex());
        return collected();
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex());
        if (!warningsOnly() || type == QtWarningMsg)
            collected().append(message);
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &collected()
    {
        static QStringList list;
        return list;
    }
    static bool &warningsOnly()
    {
        static bool only = false;
        return only;
    }

    QtMessageHandler m_previous = nullptr;
};
