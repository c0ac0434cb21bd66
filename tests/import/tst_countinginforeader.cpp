/*
 * Checks that CountingInfoReader, reading from a raw byte buffer, yields the same samples and logs
 * the same warnings as parseCountingInfoWithQt. Each comparison runs both on one text, each under
 * its own LogCapture, and compares the samples as strings together with the collected warnings.
 * Hand-picked edge rows, thousands of randomly damaged copies of a metadata text, and a sequence
 * of texts through one reader make up the cases. The reader is tried with spare readable bytes
 * after the text and with none, and one reader instance is reused across calls throughout.
 */
#include "camerametadata.h"
#include "countinginforeader.h"
#include "logcapture.h"

#include <QRandomGenerator>
#include <QtTest>

// The fast reader must give exactly what Qt's parser gives, samples and
// warnings alike, for every text: well-formed, malformed or odd.
using namespace CameraMetadata;

namespace {

// One run's result: the samples as strings and the warnings logged while producing them.
struct Outcome
{
    QStringList samples;
    QStringList warnings;
};

// A template so that the QList from the Qt path and the QVector from the reader print alike.
template <typename Samples>
QStringList describe(const Samples &samples)
{
    QStringList out;
    for (const CountingInfo &s : samples)
        out << QStringLiteral("%1 %2/%3 @%4").arg(s.ruleName).arg(s.in).arg(s.out).arg(s.time);
    return out;
}

// Runs `parse` with the warnings caught.
template <typename Parse>
Outcome outcome(Parse parse)
{
    QStringList samples;
    {
        // The capture ends with the block, restoring the previous handler, before the result is
        // assembled; messages() still returns what it collected.
        LogCapture capture(LogCapture::WarningsOnly);
        samples = describe(parse());
    }
    return {samples, LogCapture::messages()};
}

Outcome withQt(const QByteArray &text, qint64 packetTime)
{
    return outcome([&] { return parseCountingInfoWithQt(text, packetTime); });
}

// The text with `padding` readable bytes after it, none of them a NUL or
// space, so that a reader that ran past the text would see garbage.
Outcome withReader(CountingInfoReader &reader, const QByteArray &text, qint64 packetTime,
                   int padding)
{
    // The text length and the full buffer size go to read() separately: with padding 0 they are
    // equal, and with padding any read past the text's end meets 'x' bytes.
    const QByteArray buffer = text + QByteArray(padding, 'x');
    return outcome([&] {
        QVector<CountingInfo> samples;
        reader.read(buffer.constData(), size_t(text.size()), size_t(buffer.size()), packetTime,
                    &samples);
        return samples;
    });
}

// A full packet with numbers in several forms, null and booleans outside the samples, a non-ASCII
// rule name in UTF-8 and two Time spellings; at packet time 1000 both samples print @1000.
const QByteArray Metadata =
    "{\"Tag\":\"MetaData\",\"Time\":\"2017-07-18T10:00:06.000+08:00\",\"Project\":{\"CamH\":3500,"
    "\"Cx\":32,\"Offsety\":4.5,\"Tilt\":-1.25e-3,\"Roll\":0.0},\"Frame\":{\"Objects\":[{\"Id\":1,"
    "\"Centroid\":{\"x\":774,\"y\":-1},\"Height\":1832,\"Seen\":true,\"Lost\":false,\"Gid\":null}]},"
    "\"Data\":[{\"CountingInfo\":[{\"In\":1,\"Out\":0,\"RuleName\":\"Door\",\"RuleType\":\"Counting\","
    "\"Time\":\"2017-07-18T10:00:06.250+08:00\"},{\"In\":0,\"Out\":2,\"RuleName\":\"T\xc3\xbcr\","
    "\"Time\":\"2017-07-18T02:00:07Z\"}]}]}";

// Places depth empty nested arrays inside a sample; the rows show 300 levels are parsed and 1100
// refused, the Door sample surviving only in the first.
QByteArray nested(int depth)
{
    return "{\"Data\":[{\"CountingInfo\":[{\"In\":1,\"RuleName\":\"Door\",\"Deep\":"
           + QByteArray(depth, '[') + QByteArray(depth, ']') + "}]}]}";
}

// Writes the QString's 16-bit code units as raw bytes, optionally behind a byte-order mark.
QByteArray utf16(const QString &text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xff\xfe") : QByteArray();
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // A packet text ends at its first NUL, which is the second byte here.
    return bytes.left(bytes.indexOf('\0'));
}

} // namespace

class TestCountingInfoReader : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void sameAsQtOnDamagedTexts();
    void oneReaderOverManyTexts();
};

void TestCountingInfoReader::sameAsQt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<bool>("warned");

    // Rows state Qt's result; the reader is then held to Qt's output, not to the row.
    const QString door = QStringLiteral("Door 1/0 @1000");
    QTest::newRow("camera metadata")
        << Metadata << QStringList{door, QStringLiteral("T\u00fcr 0/2 @1000")} << false;
    QTest::newRow("not JSON") << QByteArray("Counting: 1 in") << QStringList() << true;
    QTest::newRow("empty") << QByteArray() << QStringList() << true;
    QTest::newRow("truncated") << Metadata.left(Metadata.size() - 3) << QStringList() << true;
    QTest::newRow("truncated in a string")
        << Metadata.left(Metadata.indexOf("Door") + 2) << QStringList() << true;
    QTest::newRow("NaN") << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":NaN}]}]}")
                         << QStringList() << true;
    QTest::newRow("Infinity") << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":-Infinity}]}]}")
                              << QStringList() << true;
    QTest::newRow("overflowing number") << QByteArray("{\"Data\":[],\"x\":1e999}") << QStringList()
                                        << true;
    // Qt refuses numbers that round to zero; simdjson takes them as zero.
    QTest::newRow("underflow outside the samples")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":1,\"RuleName\":\"Door\"}]}],"
                      "\"Frame\":{\"Tilt\":[0.5,2e-400]}}")
        << QStringList() << true;
    // Underflow through 400 zeros after the point, with no exponent at all, is refused too.
    QTest::newRow("underflow by a long fraction")
        << "{\"x\":0." + QByteArray(400, '0') + "1,\"Data\":[]}" << QStringList() << true;
    // Zeros in every form, exponents included, are accepted; In 1.0 is a whole number and reads as
    // 1.
    QTest::newRow("zeros that are zeros")
        << QByteArray("{\"x\":[0.0,-0.0,0e5,0.000e-300],\"Data\":[{\"CountingInfo\":[{\"In\":1.0,"
                      "\"RuleName\":\"Door\"}]}]}")
        << QStringList{door} << false;
    // The smallest subnormal double does not round to zero, so it is accepted.
    QTest::newRow("subnormal") << QByteArray("{\"x\":4.9e-324,\"Data\":[]}") << QStringList()
                               << false;
    // The text is accepted, but a whole number beyond 64 bits reads as In 0.
    QTest::newRow("integer beyond 64 bits")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":99999999999999999999,"
                      "\"RuleName\":\"Door\"}]}]}")
        << QStringList{"Door 0/0 @1000"} << false;
    QTest::newRow("deep nesting, still allowed") << nested(300) << QStringList{door} << false;
    QTest::newRow("deep nesting, refused") << nested(1100) << QStringList() << true;
    // Inside a CountingInfo list every entry yields a sample, even [1] and "x", which give an
    // empty 0/0. Only whole numbers within int range are taken, so 2.5, 2147483648 and the
    // unsigned 64-bit maximum give 0 while -3e0 and -2147483648 are kept. A CountingInfo that is
    // not a list yields nothing.
    QTest::newRow("wrong types")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":\"4\",\"Out\":true,\"RuleName\":7},"
                      "{\"In\":2.5,\"Out\":-3e0,\"RuleName\":null},[1],\"x\",{\"In\":2147483648,"
                      "\"Out\":-2147483648,\"RuleName\":[\"Door\"]},{\"In\":18446744073709551615}]},"
                      "{\"CountingInfo\":{\"In\":1}},{\"CountingInfo\":\"x\"},[],7,null]}")
        << QStringList{" 0/0 @1000", " 0/-3 @1000", " 0/0 @1000", " 0/0 @1000", " 0/-2147483648 @1000",
                       " 0/0 @1000"}
        << false;
    // Data given as an object is skipped without a warning, even though it holds CountingInfo.
    QTest::newRow("Data not a list") << QByteArray("{\"Data\":{\"CountingInfo\":[{\"In\":1}]}}")
                                     << QStringList() << false;
    // Where a key repeats, its last value is used: the last Data, the last CountingInfo, and In
    // "x", which reads as 0.
    QTest::newRow("repeated keys: the last counts")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":5}]}],\"Data\":[{\"CountingInfo\":[],"
                      "\"CountingInfo\":[{\"In\":1,\"In\":\"x\",\"Out\":3,\"Out\":2,\"RuleName\":\"A\","
                      "\"RuleName\":\"Door\"}]}]}")
        << QStringList{"Door 0/2 @1000"} << false;
    // A top-level array parses without a warning but gives nothing, while a top-level number or
    // string warns.
    QTest::newRow("array at the top") << QByteArray("[{\"Data\":[]}]") << QStringList() << false;
    QTest::newRow("number at the top") << QByteArray("5") << QStringList() << true;
    QTest::newRow("string at the top") << QByteArray("\"Data\"") << QStringList() << true;
    QTest::newRow("garbage after") << QByteArray("{\"Data\":[]} x") << QStringList() << true;
    QTest::newRow("two documents") << QByteArray("{}{}") << QStringList() << true;
    QTest::newRow("trailing comma") << QByteArray("{\"Data\":[],}") << QStringList() << true;
    QTest::newRow("escaped names")
        << QByteArray("{\"D\\u0061ta\":[{\"Counting\\u0049nfo\":[{\"\\u0049n\":1,\"RuleName\":"
                      "\"D\\u00f6or \\ud83d\\ude00\\n\\u0000\"}]}]}")
        << QStringList{QStringLiteral("D\u00f6or \U0001F600\n") + QChar(0) + " 1/0 @1000"} << false;
    // An unpaired surrogate escape is kept as that single code unit rather than refused.
    QTest::newRow("lone surrogate escape")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":1,\"RuleName\":\"\\ud800\"}]}]}")
        << QStringList{QString(QChar(0xd800)) + " 1/0 @1000"} << false;
    // Qt accepts a raw tab inside a string here, so the reader must too.
    QTest::newRow("tab inside a string")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":1,\"RuleName\":\"Do\tor\"}]}]}")
        << QStringList{"Do\tor 1/0 @1000"} << false;
    // A cut-off UTF-8 sequence inside a name makes the whole text fail.
    QTest::newRow("invalid UTF-8")
        << QByteArray("{\"Data\":[{\"CountingInfo\":[{\"In\":1,\"RuleName\":\"D\xc3\"}]}]}")
        << QStringList() << true;
    // A UTF-8 byte-order mark before the object is skipped.
    QTest::newRow("byte order mark")
        << QByteArray("\xef\xbb\xbf{\"Data\":[{\"CountingInfo\":[{\"In\":1,\"RuleName\":\"Door\"}]}]}")
        << QStringList{door} << false;
    QTest::newRow("UTF-16, up to its first NUL")
        << utf16(QStringLiteral("{\"Data\":[]}"), false) << QStringList() << true;
    QTest::newRow("UTF-16 with byte order mark")
        << utf16(QStringLiteral("{\"Data\":[]}"), true) << QStringList() << true;
}

void TestCountingInfoReader::sameAsQt()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, samples);
    QFETCH(bool, warned);

    // Qt's result is held to the row first, so a change in Qt fails here and not only as a
    // mismatch with the reader.
    const Outcome qt = withQt(text, 1000);
    QCOMPARE(qt.samples, samples);
    QCOMPARE(!qt.warnings.isEmpty(), warned);
    // A failed parse logs the text as its second message, decoded from UTF-8.
    if (warned)
        QCOMPARE(qt.warnings.value(1), QString::fromUtf8(text));

    // In place (padding to spare) and copied (none), with one reader.
    CountingInfoReader reader;
    // The second pass reuses the reader the first one used, so it also shows the first call left
    // nothing behind.
    for (const int padding : {int(CountingInfoReader::Padding), 0}) {
        const Outcome fast = withReader(reader, text, 1000, padding);
        QCOMPARE(fast.samples, qt.samples);
        QCOMPARE(fast.warnings, qt.warnings);
    }
    // The entry point that takes a whole text.
    QCOMPARE(outcome([&] { return parseCountingInfo(text, 1000); }).samples, qt.samples);
}

void TestCountingInfoReader::sameAsQtOnDamagedTexts()
{
    // Copies of a metadata text with bytes replaced, dropped or doubled,
    // without a packet time so that the samples' own times are read too.
    QRandomGenerator random(20170718);
    // Replacements include structural characters, letters of the literals, a backslash and u for
    // escapes, control bytes and bytes that break UTF-8.
    const QByteArray alphabet("{}[]\":,.-+0123456789eEtrufalsnINa \\u\n\t\x01\xc3\xbc\xff");
    CountingInfoReader reader;
    int warned = 0;
    int withSamples = 0;
    // The seed is constant, so every run sees the same 20000 texts, and a mismatch prints the text
    // that caused it.
    for (int i = 0; i < 20000; ++i) {
        QByteArray text = Metadata;
        const int edits = 1 + random.bounded(3);
        for (int e = 0; e < edits; ++e) {
            const int at = random.bounded(text.size());
            switch (random.bounded(3)) {
            case 0:
                text[at] = alphabet[random.bounded(alphabet.size())];
                break;
            case 1:
                text.remove(at, 1);
                break;
            default:
                // Doubling inserts a copy of the byte already at that position.
                text.insert(at, text[at]);
                break;
            }
        }
        const Outcome qt = withQt(text, 0);
        // Padding is picked at random between 64 spare bytes and none.
        const Outcome fast = withReader(reader, text, 0, random.bounded(2) ? 64 : 0);
        QVERIFY2(fast.samples == qt.samples && fast.warnings == qt.warnings, text.constData());
        warned += !qt.warnings.isEmpty();
        withSamples += !qt.samples.isEmpty();
    }
    // Both kinds are well represented.
    QVERIFY(warned > 2000);
    QVERIFY(withSamples > 2000);
}

void TestCountingInfoReader::oneReaderOverManyTexts()
{
    // What one packet leaves in the reader must not reach the next one: a
    // large text, then small, malformed and valid ones in turn.
    QByteArray large = Metadata;
    // A 100000-byte string field goes in just after the opening brace, so the first call handles a
    // large text before the small ones.
    large.insert(1, "\"Pad\":\"" + QByteArray(100000, 'p') + "\",");
    // The order matters: a large text, an empty Data, a cut-off text, a full one, a refused deep
    // nesting and an empty sample, with Metadata last to show nothing lingers from the failures
    // before it.
    const QList<QByteArray> texts{large, "{\"Data\":[]}", Metadata.left(40), Metadata,
                                  nested(1100), "{\"Data\":[{\"CountingInfo\":[{}]}]}", Metadata};
    CountingInfoReader reader;
    for (const QByteArray &text : texts) {
        const Outcome qt = withQt(text, 1000);
        const Outcome fast = withReader(reader, text, 1000, 64);
        QCOMPARE(fast.samples, qt.samples);
        QCOMPARE(fast.warnings, qt.warnings);
    }
}

QTEST_APPLESS_MAIN(TestCountingInfoReader)
#include "tst_countinginforeader.moc"
