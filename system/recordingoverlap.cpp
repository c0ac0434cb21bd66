#include "recordingoverlap.h"

#include <QDebug>

namespace {

qint64 startMs(const VideoImporter::Reply &reply)
{
    return reply.startTimestamp * 1000 + reply.startMilliSecond;
}

qint64 endMs(const VideoImporter::Reply &reply)
{
    return reply.endTimestamp * 1000 + reply.endMilliSecond;
}

bool sameCamera(const VideoImporter::Reply &a, const VideoImporter::Reply &b)
{
    return a.jsonRules == b.jsonRules && a.timeZoneOffset == b.timeZoneOffset;
}

// Ranges that share more than one instant. Equal ranges always overlap, so
// that one single-frame recording given twice is caught too.
bool overlap(const VideoImporter::Reply &a, const VideoImporter::Reply &b)
{
    if (startMs(a) == startMs(b) && endMs(a) == endMs(b))
        return true;
    return startMs(a) < endMs(b) && startMs(b) < endMs(a);
}

} // namespace

void leaveOutOverlaps(QList<VideoImporter::Reply> &replies, const QStringList &paths)
{
    QList<int> kept;
    for (int i = 0; i < replies.size(); ++i) {
        VideoImporter::Reply &reply = replies[i];
        if (reply.error)
            continue;
        int overlapped = -1;
        for (int k : kept) {
            const VideoImporter::Reply &earlier = replies.at(k);
            if (sameCamera(reply, earlier) && overlap(reply, earlier)) {
                reply.overlapsWith = earlier.fileName;
                overlapped = k;
                break;
            }
        }
        if (overlapped < 0) {
            kept.append(i);
            continue;
        }
        // Its counts are not wanted, and the window would only convert them.
        reply.timelines.clear();
        qWarning().noquote() << QStringLiteral("Left out %1: its recording time overlaps that of %2"
                                               " from the same camera")
                                    .arg(paths.value(i, reply.fileName), paths.value(overlapped, reply.overlapsWith));
    }
}
