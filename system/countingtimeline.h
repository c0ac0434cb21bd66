#pragma once

#include "camerametadata.h"

#include <QList>
#include <QMap>
#include <QString>

// One rule's counting as the camera reported it over one video. Every time
// here is in milliseconds since the Unix epoch. Counts are 64-bit: a sample
// holds up to 2^31 - 1 people, and a file holds as many samples as it likes,
// so 32-bit totals (and two samples merged into one instant) could wrap.
struct TimelineRecord
{
    qint64 accIn = 0;   // running totals, this record included
    qint64 accOut = 0;
    qint64 in = 0;      // counted at this instant
    qint64 out = 0;
    qint64 timestamp = 0;
};

struct Timeline
{
    qint64 totalIn = 0;
    qint64 totalOut = 0;
    qint64 globalMaxIn = 0;
    qint64 globalMaxOut = 0;
    qint64 startTimestamp = -1;
    qint64 endTimestamp = -1;
    QList<TimelineRecord> records;
};

// Keyed by "name@type", iterated in ascending key order.
using Timelines = QMap<QString, Timeline>;

namespace CameraMetadata {

// "name@type": what the user sees in the rule selector and what names an
// exported file.
QString timelineKey(const QString &ruleName, const QString &ruleType);

// Appends a record at `time`, or merges into the last record when that one
// has the same millisecond. Records keep call order; nothing is sorted.
void addRecord(Timeline &timeline, qint64 in, qint64 out, qint64 time);

// One timeline per rule, from a zero record at startMs through the rule's
// samples to a zero record at endMs. Samples of unknown rules are warned
// about and dropped; a sample's type always comes from the rules.
Timelines buildTimelines(const QList<AnalyticsRule> &rules, const QList<CountingInfo> &samples,
                         qint64 startMs, qint64 endMs);

} // namespace CameraMetadata
