/*
 * Checks the CameraMetadata functions one stage at a time: JSON text to a map, text to analytics
 * rules, text to counting samples with their times, samples kept within a time range, and samples
 * folded into per-rule timelines. Each data-driven case turns its result into strings through a
 * describe overload, so a mismatch prints as readable text. Most cases also open a LogCapture
 * limited to warnings and compare every collected message against the row's list, so an extra or
 * missing warning fails a case just as a wrong result does.
 */
#include "camerametadata.h"
#include "countingtimeline.h"
#include "logcapture.h"

#include <QtTest>

using namespace CameraMetadata;

// QTest::addColumn and QFETCH need these list types registered with the meta-type system before a
// data column can hold them.
Q_DECLARE_METATYPE(QList<AnalyticsRule>)
Q_DECLARE_METATYPE(QList<CountingInfo>)

namespace {

// Keeps the order of the list it is given, so the order parseRules returns is part of every
// comparison.
QStringList describe(const QList<AnalyticsRule> &rules)
{
    QStringList out;
    for (const AnalyticsRule &rule : rules)
        out << rule.name + '@' + rule.type;
    return out;
}

// An empty rule name leaves the line starting with a space, which is how the rows for mistyped
// keys spell their expectation.
QStringList describe(const QList<CountingInfo> &samples)
{
    QStringList out;
    for (const CountingInfo &s : samples)
        out << QStringLiteral("%1 %2/%3 @%4").arg(s.ruleName).arg(s.in).arg(s.out).arg(s.time);
    return out;
}

// "key totals in/out max in/out range start-end: time in/out acc in/out; ..."
QStringList describe(const Timelines &timelines)
{
    QStringList out;
    // The rows expect their lines in ascending key order, with "A@..." before "b@...", so the
    // iteration order of Timelines is part of what they compare.
    for (auto it = timelines.constBegin(); it != timelines.constEnd(); ++it) {
        const Timeline &t = it.value();
        QStringList records;
        // Records are written in stored order, not sorted, which is how the out-of-order row can
        // show a 2000 record between two at 3000.
        for (const TimelineRecord &r : t.records)
            records << QStringLiteral("%1 %2/%3 %4/%5")
                           .arg(r.timestamp).arg(r.in).arg(r.out).arg(r.accIn).arg(r.accOut);
        out << QStringLiteral("%1 total %2/%3 max %4/%5 range %6-%7: %8")
                   .arg(it.key()).arg(t.totalIn).arg(t.totalOut).arg(t.globalMaxIn)
                   .arg(t.globalMaxOut).arg(t.startTimestamp).arg(t.endTimestamp)
                   .arg(records.join("; "));
    }
    return out;
}

// Builds a sample by hand for the filter and timeline cases, which skip parsing altogether.
CountingInfo sample(const QString &rule, int in, int out, qint64 time)
{
    CountingInfo s;
    s.ruleName = rule;
    s.in = in;
    s.out = out;
    s.time = time;
    return s;
}

// Text cut off inside an object, shared by every row that must fail to parse.
const QString Malformed = QStringLiteral("{\"Counting\": {\"Door\": ");

// A failed parse logs two messages in this order: the parser's error, then the whole text as
// given. Only the "unterminated object" error is spelled here, so this helper fits Malformed and
// no other text.
QStringList parseWarnings(const QString &text)
{
    return {QStringLiteral("JSON::parse() error: ") + QStringLiteral("unterminated object"), text};
}

} // namespace

class TestCameraMetadata : public QObject
{
    Q_OBJECT

private slots:
    void parseJson_data();
    void parseJson();
    void parseRules_data();
    void parseRules();
    void parseCountingInfo_data();
    void parseCountingInfo();
    void sampleWithoutTimeFallsOutsideEveryRange();
    void filterCountingInfo_data();
    void filterCountingInfo();
    void buildTimelines_data();
    void buildTimelines();
};

void TestCameraMetadata::parseJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QStringList>("warnings");

    // JSON numbers come back as doubles, so 1 is expected as 1.0.
    QTest::newRow("object") << "{\"a\": 1, \"b\": \"x\"}"
                            << QVariantMap{{"a", 1.0}, {"b", "x"}} << QStringList();
    QTest::newRow("utf-8 text") << QStringLiteral("{\"T\u00fcr\": true}")
                                << QVariantMap{{QStringLiteral("T\u00fcr"), true}} << QStringList();
    // Valid JSON that is not an object gives an empty map and, unlike the malformed and empty
    // rows, no warning.
    QTest::newRow("array at the top") << "[1, 2]" << QVariantMap() << QStringList();
    QTest::newRow("malformed") << Malformed << QVariantMap() << parseWarnings(Malformed);
    // Empty text still logs two messages, the second being the empty text itself.
    QTest::newRow("empty") << "" << QVariantMap()
                           << QStringList{"JSON::parse() error: illegal value", ""};
}

void TestCameraMetadata::parseJson()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, warnings);
    // Opened before the call so that the parse warnings land in it; WarningsOnly keeps any debug
    // or info output out of the comparison.
    LogCapture capture(LogCapture::WarningsOnly);
    QCOMPARE(CameraMetadata::parseJson(text), expected);
    QCOMPARE(LogCapture::messages(), warnings);
}

void TestCameraMetadata::parseRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    // Types come out in one set order whatever their order in the text, and names within a type
    // sort by code point, so "Y" precedes "z". A rule's value is not inspected: "L": 1 still
    // yields a rule.
    QTest::newRow("types in fixed order, names ascending")
        << "{\"FlowPathCounting\": {\"b\": {}, \"a\": {}},"
           " \"Counting\": {\"z\": {\"Line\": []}, \"Y\": {}},"
           " \"LineDetection\": {\"L\": 1}}"
        << QStringList{"Y@Counting", "z@Counting", "L@LineDetection", "a@FlowPathCounting",
                       "b@FlowPathCounting"}
        << QStringList();
    // Pins the order across the six types: Counting, LineDetection, FieldDetection,
    // LoiteringDetection, NonDetectionField, FlowPathCounting.
    QTest::newRow("all six types")
        << "{\"NonDetectionField\": {\"n\": {}}, \"LoiteringDetection\": {\"l\": {}},"
           " \"FieldDetection\": {\"f\": {}}, \"LineDetection\": {\"i\": {}},"
           " \"Counting\": {\"c\": {}}, \"FlowPathCounting\": {\"p\": {}}}"
        << QStringList{"c@Counting", "i@LineDetection", "f@FieldDetection",
                       "l@LoiteringDetection", "n@NonDetectionField", "p@FlowPathCounting"}
        << QStringList();
    // Type keys must match exactly, so "counting" in lower case is skipped like any unknown type,
    // without a warning.
    QTest::newRow("unknown types only")
        << "{\"ExclusiveArea\": {\"Cabinet\": {}}, \"counting\": {\"x\": {}}}" << QStringList()
        << QStringList();
    // A type whose value is not an object gives no rules and no warning.
    QTest::newRow("type not an object") << "{\"Counting\": [\"Door\"]}" << QStringList()
                                        << QStringList();
    QTest::newRow("malformed") << Malformed << QStringList() << parseWarnings(Malformed);
    QTest::newRow("no rules text") << "" << QStringList()
                                   << QStringList{"JSON::parse() error: illegal value", ""};
}

void TestCameraMetadata::parseRules()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);
    LogCapture capture(LogCapture::WarningsOnly);
    QCOMPARE(describe(CameraMetadata::parseRules(text)), expected);
    QCOMPARE(LogCapture::messages(), warnings);
}

void TestCameraMetadata::parseCountingInfo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("packetTime");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    // 2017-07-18T10:00:06.250+08:00
    const qint64 isoMs = Q_INT64_C(1500343206250);
    // Two Data entries: the first holds two samples, the second one more with a negative In. The
    // offset and UTC spellings of Time name the same instant, so every sample that reads its own
    // Time gets isoMs.
    const QString two =
        "{\"Tag\": \"MetaData\", \"Data\": [{\"CountingInfo\": ["
        "{\"In\": 1, \"Out\": 0, \"RuleName\": \"Door\", \"RuleType\": \"Counting\","
        " \"Time\": \"2017-07-18T10:00:06.250+08:00\"},"
        "{\"In\": 0, \"Out\": 2, \"RuleName\": \"Passage\", \"Time\": \"2017-07-18T10:00:06.250+08:00\"}"
        "]}, {\"CountingInfo\": [{\"In\": -1, \"Out\": 3, \"RuleName\": \"Door\","
        " \"Time\": \"2017-07-18T02:00:06.250Z\"}]}]}";

    // A positive packet time replaces every sample's own Time.
    QTest::newRow("packet time wins") << two << Q_INT64_C(42000)
                                      << QStringList{"Door 1/0 @42000", "Passage 0/2 @42000",
                                                     "Door -1/3 @42000"}
                                      << QStringList();
    const QString iso = QString::number(isoMs);
    // With packet time 0 each sample's Time is parsed from the text instead.
    QTest::newRow("packet time 0: the samples' own times")
        << two << Q_INT64_C(0)
        << QStringList{"Door 1/0 @" + iso, "Passage 0/2 @" + iso, "Door -1/3 @" + iso}
        << QStringList();
    // A negative packet time is handled like 0.
    QTest::newRow("negative packet time") << two << Q_INT64_C(-5)
                                          << QStringList{"Door 1/0 @" + iso, "Passage 0/2 @" + iso,
                                                         "Door -1/3 @" + iso}
                                          << QStringList();
    // Mistyped or missing fields fall back to 0 and an empty name, and entries of Data that are
    // not objects or hold no CountingInfo are skipped without a warning.
    QTest::newRow("missing and mistyped keys")
        << "{\"Data\": [{\"CountingInfo\": [{}, {\"In\": \"4\", \"Out\": true, \"RuleName\": 7}]},"
           " {\"Other\": 1}, 5]}"
        << Q_INT64_C(1000) << QStringList{" 0/0 @1000", " 0/0 @1000"} << QStringList();
    // No Data, or Data that is not a list, gives no samples and no warning.
    QTest::newRow("no Data") << "{\"Tag\": \"MetaData\", \"Frame\": {}}" << Q_INT64_C(1000)
                             << QStringList() << QStringList();
    QTest::newRow("Data not a list") << "{\"Data\": {\"CountingInfo\": []}}" << Q_INT64_C(1000)
                                     << QStringList() << QStringList();
    QTest::newRow("malformed") << Malformed << Q_INT64_C(1000) << QStringList()
                               << parseWarnings(Malformed);
    // A text with nothing about counting in it still logs its parse error, here for trailing
    // garbage.
    QTest::newRow("malformed, without counting") << "{\"Frame\": {}} x" << Q_INT64_C(1000)
                                                 << QStringList()
                                                 << QStringList{"JSON::parse() error: garbage at the end of the document",
                                                                "{\"Frame\": {}} x"};
    // Keys are matched after escapes are decoded, so the escaped key still counts as CountingInfo;
    // the missing Out becomes 0.
    QTest::newRow("key spelled with an escape")
        << "{\"Data\": [{\"Counting\\u0049nfo\": [{\"In\": 2, \"RuleName\": \"Door\"}]}]}"
        << Q_INT64_C(1000) << QStringList{"Door 2/0 @1000"} << QStringList();
}

void TestCameraMetadata::parseCountingInfo()
{
    QFETCH(QString, text);
    QFETCH(qint64, packetTime);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);
    LogCapture capture(LogCapture::WarningsOnly);
    QCOMPARE(describe(CameraMetadata::parseCountingInfo(text, packetTime)), expected);
    QCOMPARE(LogCapture::messages(), warnings);
}

void TestCameraMetadata::sampleWithoutTimeFallsOutsideEveryRange()
{
    // Packet time 0 makes each sample read its own Time, and neither has a usable one: the first
    // has none, the second holds text that is no time at all.
    const QList<CountingInfo> samples = CameraMetadata::parseCountingInfo(
        QStringLiteral("{\"Data\": [{\"CountingInfo\": [{\"In\": 1, \"RuleName\": \"Door\"},"
        " {\"In\": 1, \"RuleName\": \"Door\", \"Time\": \"yesterday\"}]}]}"),
        0);
    QCOMPARE(samples.size(), 2);
    // Together [0, max] and [lowest, -1] cover every qint64 except the smallest, so a sample time
    // anywhere else would be kept by one of the two calls.
    const qint64 lowest = std::numeric_limits<qint64>::min() + 1;
    QVERIFY(CameraMetadata::filterCountingInfo(samples, 0, std::numeric_limits<qint64>::max()).isEmpty());
    QVERIFY(CameraMetadata::filterCountingInfo(samples, lowest, -1).isEmpty());
    // Widening the ends by a 20 ms half frame must not pull these samples in either.
    QVERIFY(CameraMetadata::filterCountingInfo(samples, 0, std::numeric_limits<qint64>::max(), 20)
                .isEmpty());
}

void TestCameraMetadata::filterCountingInfo_data()
{
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<double>("halfFrameMs");
    QTest::addColumn<QStringList>("expected");

    // Both ends are inclusive and the result keeps input order, so c at 2000 precedes b at 1000.
    QTest::newRow("both ends kept")
        << Q_INT64_C(1000) << Q_INT64_C(2000) << 0.0
        << QStringList{"c 0/0 @2000", "b 0/0 @1000", "d 0/0 @1500"};
    // When start equals end the range is a single millisecond and keeps only the sample at exactly
    // that time.
    QTest::newRow("one millisecond") << Q_INT64_C(1000) << Q_INT64_C(1000) << 0.0
                                     << QStringList{"b 0/0 @1000"};
    QTest::newRow("nothing inside") << Q_INT64_C(1001) << Q_INT64_C(1499) << 0.0 << QStringList();
    // Times rounded apart from the frames': a sample less than half a frame
    // outside belongs to the first or last frame and takes its time.
    QTest::newRow("within half a frame of the ends")
        << Q_INT64_C(1001) << Q_INT64_C(1999) << 16.7
        << QStringList{"a 0/0 @1001", "c 0/0 @1999", "b 0/0 @1001", "e 0/0 @1999", "d 0/0 @1500"};
    // Only a distance strictly below half a frame snaps: 1000 is exactly 2 ms before 1002 and 2000
    // exactly 2 ms after 1998, so only d is left.
    QTest::newRow("half a frame away belongs to the next frame")
        << Q_INT64_C(1002) << Q_INT64_C(1998) << 2.0 << QStringList{"d 0/0 @1500"};
}

void TestCameraMetadata::filterCountingInfo()
{
    QFETCH(qint64, startMs);
    QFETCH(qint64, endMs);
    QFETCH(double, halfFrameMs);
    QFETCH(QStringList, expected);
    // Samples out of time order. With ends 1001 and 1999 and a half frame of 16.7, the samples at
    // 999 and 1000 lie less than 16.7 below 1001 and take 1001, while 2000 and 2001 lie less than
    // 16.7 above 1999 and take 1999.
    const QList<CountingInfo> samples{sample("a", 0, 0, 999), sample("c", 0, 0, 2000),
                                      sample("b", 0, 0, 1000), sample("e", 0, 0, 2001),
                                      sample("d", 0, 0, 1500)};
    QCOMPARE(describe(CameraMetadata::filterCountingInfo(samples, startMs, endMs, halfFrameMs)),
             expected);
}

void TestCameraMetadata::buildTimelines_data()
{
    QTest::addColumn<QList<AnalyticsRule>>("rules");
    QTest::addColumn<QList<CountingInfo>>("samples");
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    // A timeline's key prints as name@type, taken from the rule it was built for.
    const QList<AnalyticsRule> door{{"Door", "Counting"}};

    // Even without samples a timeline holds a start record at startMs and an end record at endMs,
    // both 0/0.
    QTest::newRow("no samples")
        << door << QList<CountingInfo>() << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total 0/0 max 0/0 range 1000-5000: "
                       "1000 0/0 0/0; 5000 0/0 0/0"}
        << QStringList();
    // With start equal to end the two boundary records are one, and a sample at that time adds
    // into it.
    QTest::newRow("one frame: start and end merge")
        << door << QList<CountingInfo>{sample("Door", 2, 1, 1000)} << Q_INT64_C(1000)
        << Q_INT64_C(1000)
        << QStringList{"Door@Counting total 2/1 max 2/1 range 1000-1000: 1000 2/1 2/1"}
        << QStringList();
    // A sample at exactly startMs or endMs adds into that boundary record instead of making a new
    // one. accIn runs 1, 1+0, 1+3 = 4 and accOut runs 0, 2, 3.
    QTest::newRow("samples at exactly start and end")
        << door
        << QList<CountingInfo>{sample("Door", 1, 0, 1000), sample("Door", 0, 2, 3000),
                               sample("Door", 3, 1, 5000)}
        << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total 4/3 max 3/2 range 1000-5000: "
                       "1000 1/0 1/0; 3000 0/2 1/2; 5000 3/1 4/3"}
        << QStringList();
    // The two samples merge into one record of 3/1, yet the maxima are 2/1: they come from single
    // samples, not from merged records.
    QTest::newRow("two samples of one packet at one time")
        << door << QList<CountingInfo>{sample("Door", 1, 0, 2000), sample("Door", 2, 1, 2000)}
        << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total 3/1 max 2/1 range 1000-5000: "
                       "1000 0/0 0/0; 2000 3/1 3/1; 5000 0/0 3/1"}
        << QStringList();
    // Records keep arrival order: 3000, then 2000 as a new record, then two at 3000 that merge
    // into each other (1/0 plus 0/1) but not into the first 3000, which is no longer the last
    // record.
    QTest::newRow("out of order: appended, merged only when adjacent")
        << door
        << QList<CountingInfo>{sample("Door", 1, 0, 3000), sample("Door", 1, 0, 2000),
                               sample("Door", 1, 0, 3000), sample("Door", 0, 1, 3000)}
        << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total 3/1 max 1/1 range 1000-5000: "
                       "1000 0/0 0/0; 3000 1/0 1/0; 2000 1/0 2/0; 3000 1/1 3/1; 5000 0/0 3/1"}
        << QStringList();
    // Both timelines are built, but a name listed twice sends its samples only to the timeline of
    // its last listing.
    QTest::newRow("one name under two types: samples go to the later type")
        << QList<AnalyticsRule>{{"Door", "Counting"}, {"Door", "FlowPathCounting"}}
        << QList<CountingInfo>{sample("Door", 1, 0, 2000)} << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total 0/0 max 0/0 range 1000-5000: "
                       "1000 0/0 0/0; 5000 0/0 0/0",
                       "Door@FlowPathCounting total 1/0 max 1/0 range 1000-5000: "
                       "1000 0/0 0/0; 2000 1/0 1/0; 5000 0/0 1/0"}
        << QStringList();
    // Negative counts lower the totals and running sums, but the maxima start at 0, so an Out of
    // -1 leaves max out at 0.
    QTest::newRow("negative counts lower totals, never maxima below 0")
        << door << QList<CountingInfo>{sample("Door", -2, -1, 2000), sample("Door", 1, 0, 3000)}
        << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total -1/-1 max 1/0 range 1000-5000: "
                       "1000 0/0 0/0; 2000 -2/-1 -2/-1; 3000 1/0 -1/-1; 5000 0/0 -1/-1"}
        << QStringList();
    // A sample holds up to 2^31 - 1 people; the running totals go past what
    // 32 bits hold after two of them.
    QTest::newRow("running totals past 2^31")
        << door
        << QList<CountingInfo>{sample("Door", 2147483647, 2147483647, 2000),
                               sample("Door", 2147483647, 1, 3000)}
        << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"Door@Counting total 4294967294/2147483648 max 2147483647/2147483647 "
                       "range 1000-5000: 1000 0/0 0/0; 2000 2147483647/2147483647 "
                       "2147483647/2147483647; 3000 2147483647/1 4294967294/2147483648; "
                       "5000 0/0 4294967294/2147483648"}
        << QStringList();
    // A sample whose rule is not listed is dropped and logs one warning naming it, in exactly the
    // wording compared here.
    QTest::newRow("unknown rule warned and dropped; keys ascending")
        << QList<AnalyticsRule>{{"b", "Counting"}, {"A", "LineDetection"}}
        << QList<CountingInfo>{sample("Gate", 5, 5, 2000), sample("b", 1, 0, 2000),
                               sample("A", 0, 1, 2500)}
        << Q_INT64_C(1000) << Q_INT64_C(5000)
        << QStringList{"A@LineDetection total 0/1 max 0/1 range 1000-5000: "
                       "1000 0/0 0/0; 2500 0/1 0/1; 5000 0/0 0/1",
                       "b@Counting total 1/0 max 1/0 range 1000-5000: "
                       "1000 0/0 0/0; 2000 1/0 1/0; 5000 0/0 1/0"}
        << QStringList{"Unexcepted Rule Found: Gate"};
    // With no rules there are no timelines at all, and each sample warns once, duplicates
    // included.
    QTest::newRow("no rules: every sample warned")
        << QList<AnalyticsRule>()
        << QList<CountingInfo>{sample("Door", 1, 0, 2000), sample("Door", 0, 1, 3000)}
        << Q_INT64_C(1000) << Q_INT64_C(5000) << QStringList()
        << QStringList{"Unexcepted Rule Found: Door", "Unexcepted Rule Found: Door"};
}

void TestCameraMetadata::buildTimelines()
{
    QFETCH(QList<AnalyticsRule>, rules);
    QFETCH(QList<CountingInfo>, samples);
    QFETCH(qint64, startMs);
    QFETCH(qint64, endMs);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);
    LogCapture capture(LogCapture::WarningsOnly);
    QCOMPARE(describe(CameraMetadata::buildTimelines(rules, samples, startMs, endMs)), expected);
    QCOMPARE(LogCapture::messages(), warnings);
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestCameraMetadata)
#include "tst_camerametadata.moc"
