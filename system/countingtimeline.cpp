/*
 * Turns the rule list and the counting samples of one video into one timeline per rule, keyed by
 * timelineKey. buildTimelines runs in three passes: it opens each rule's timeline with a zero
 * record at startMs, feeds every sample through addRecord into the timeline of its rule name, then
 * closes each timeline with a zero record at endMs and reads the totals off that last record.
 * addRecord keeps the running sums, so each record's accIn and accOut already include every
 * earlier record.
 */
#include "countingtimeline.h"

#include <QDebug>
#include <QHash>

#include <algorithm>

namespace CameraMetadata {

QString timelineKey(const QString &ruleName, const QString &ruleType)
{
    return ruleName + QLatin1Char('@') + ruleType;
}

void addRecord(Timeline &timeline, qint64 in, qint64 out, qint64 time)
{
    // With no records yet the running sums start from zero, and the -1 stands for no earlier
    // instant to merge into.
    TimelineRecord last;
    last.timestamp = -1;
    if (!timeline.records.isEmpty())
        last = timeline.records.constLast();

    TimelineRecord record;
    record.accIn = last.accIn + in;
    record.accOut = last.accOut + out;
    record.in = in;
    record.out = out;
    record.timestamp = time;
    // Same millisecond: if the last record is at 5000 with in 3 and accIn 10, a sample of in 2 at
    // 5000 replaces it with in 5 and accIn 12.
    if (last.timestamp == time) {
        record.in = last.in + in;
        record.out = last.out + out;
        timeline.records.last() = record;
    } else {
        timeline.records.append(record);
    }
}

Timelines buildTimelines(const QList<AnalyticsRule> &rules, const QList<CountingInfo> &samples,
                         qint64 startMs, qint64 endMs)
{
    Timelines timelines;
    for (const AnalyticsRule &rule : rules) {
        Timeline timeline;
        timeline.startTimestamp = startMs;
        timeline.endTimestamp = endMs;
        addRecord(timeline, 0, 0, startMs);
        timelines.insert(timelineKey(rule.name, rule.type), timeline);
    }
    // Each name's timeline, looked up once per name rather than by key per
    // sample (map nodes stay put). Two rules of one name: the later type wins.
    QHash<QString, Timeline *> timelineOfName;
    for (const AnalyticsRule &rule : rules)
        timelineOfName.insert(rule.name, &timelines[timelineKey(rule.name, rule.type)]);

    for (const CountingInfo &sample : samples) {
        // An unknown name gives a null pointer from value(), so no map lookup by key is needed
        // here.
        Timeline *const found = timelineOfName.value(sample.ruleName);
        if (!found) {
            qWarning().noquote() << "Unexcepted Rule Found:" << sample.ruleName;
            continue;
        }
        Timeline &timeline = *found;
        addRecord(timeline, sample.in, sample.out, sample.time);
        // The maxima are of single samples, not of records merged at one instant.
        timeline.globalMaxIn = std::max<qint64>(timeline.globalMaxIn, sample.in);
        timeline.globalMaxOut = std::max<qint64>(timeline.globalMaxOut, sample.out);
    }

    // A rule listed twice adds its end record twice; the second merges into the first with zero
    // counts.
    for (const AnalyticsRule &rule : rules) {
        Timeline &timeline = timelines[timelineKey(rule.name, rule.type)];
        addRecord(timeline, 0, 0, endMs);
        timeline.totalIn = timeline.records.constLast().accIn;
        timeline.totalOut = timeline.records.constLast().accOut;
    }
    return timelines;
}

} // namespace CameraMetadata
