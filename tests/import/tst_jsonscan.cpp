/*
 * Checks isPlainJsonObject, a quick scan over a byte buffer whose true means Qt's parser will
 * accept the text as an object. Table rows pin the verdict for chosen texts and confirm each true
 * with QJsonDocument; a random run damages a metadata text 20000 times and requires that Qt accept
 * every text the scan accepts. A false verdict makes no claim: escapes, non-ASCII bytes, control
 * characters and deep nesting are left for a full parse.
 */
#include "jsonscan.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

// The scan may skip parsing only when Qt's parser would accept the text as an
// object: a "true" for any text Qt rejects would hide a parse warning.
namespace {

// Only a successful parse with an object at the top counts; a valid array counts as rejected.
bool qtAcceptsObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

bool scan(const QByteArray &text)
{
    return isPlainJsonObject(text.constData(), size_t(text.size()));
}

// This text has no escapes and no non-ASCII bytes, so the scan accepts it undamaged.
const QByteArray Metadata =
    "{\"Tag\":\"MetaData\",\"Time\":\"2017-07-18T10:00:06.000+08:00\",\"Project\":{\"CamH\":3500,"
    "\"Cx\":32,\"Offsety\":4.5,\"Tilt\":-1.25e-3,\"Roll\":0},\"Frame\":{\"Objects\":[{\"Id\":1,"
    "\"Centroid\":{\"x\":774,\"y\":-1},\"Height\":1832,\"Seen\":true,\"Lost\":false,\"Gid\":null}]},"
    "\"Data\":[{\"CountingInfo\":[{\"In\":1,\"Out\":0,\"RuleName\":\"Door\"}]}]}";

} // namespace

class TestJsonScan : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
    void neverAcceptsWhatQtRejects();
};

void TestJsonScan::verdicts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("plain");

    QTest::newRow("camera metadata") << Metadata << true;
    QTest::newRow("empty object, spaces around") << QByteArray(" \r\n\t{ }\n") << true;
    QTest::newRow("nested arrays") << QByteArray("{\"a\":[[],[1,[2]],{}]}") << true;
    QTest::newRow("numbers") << QByteArray("{\"a\":[0,-0,1.5,-2e10,3E+2,4e-1]}") << true;

    // 200 nines come to about 1e200, still a finite double, while the 400 nines below overflow
    // one.
    QTest::newRow("large but finite numbers")
        << QByteArray("{\"a\":[1e99,-9E+99,") + QByteArray(200, '9') + "]}" << true;

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("overflowing exponent") << QByteArray("{\"a\":1e999}") << false;
    QTest::newRow("underflowing exponent") << QByteArray("{\"a\":1e-999}") << false;
    // A 1 after 300 zeros, times 1e-99, comes to about 1e-400, below the smallest double.
    QTest::newRow("underflowing fraction")
        << QByteArray("{\"a\":0.") + QByteArray(300, '0') + "1e-99}" << false;
    QTest::newRow("overflowing digits") << QByteArray("{\"a\":") + QByteArray(400, '9') + "}"
                                        << false;
    QTest::newRow("array at the top") << QByteArray("[1]") << false;
    QTest::newRow("unterminated") << QByteArray("{\"a\":1") << false;
    QTest::newRow("garbage after") << QByteArray("{} x") << false;
    QTest::newRow("two objects") << QByteArray("{}{}") << false;
    QTest::newRow("trailing comma") << QByteArray("{\"a\":1,}") << false;
    QTest::newRow("missing colon") << QByteArray("{\"a\" 1}") << false;
    QTest::newRow("unquoted key") << QByteArray("{a:1}") << false;
    QTest::newRow("leading zero") << QByteArray("{\"a\":01}") << false;
    QTest::newRow("bare dot") << QByteArray("{\"a\":1.}") << false;
    QTest::newRow("bad literal") << QByteArray("{\"a\":tru}") << false;
    // The scan answers false to these without deciding whether the text is valid JSON.
    QTest::newRow("escape: parse to know") << QByteArray("{\"Counting\\u0049nfo\":1}") << false;
    QTest::newRow("non-ASCII: parse to know") << QByteArray("{\"T\xc3\xbcr\":1}") << false;
    QTest::newRow("control character") << QByteArray("{\"a\":\"x\ty\"}") << false;
    QTest::newRow("deep nesting") << QByteArray("{\"a\":") + QByteArray(100, '[')
                                         + QByteArray(100, ']') + "}"
                                  << false;
}

void TestJsonScan::verdicts()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, plain);
    QCOMPARE(scan(text), plain);
    // Only a true verdict is checked against Qt, since a false one claims nothing.
    if (plain)
        QVERIFY(qtAcceptsObject(text));
}

void TestJsonScan::neverAcceptsWhatQtRejects()
{
    // Damaged copies of a metadata text: bytes replaced, dropped or doubled.
    QRandomGenerator random(20170718);
    // No non-ASCII bytes here; 'x' after a backslash makes invalid escapes.
    const QByteArray alphabet("{}[]\":,.-+0123456789eEtrufalsn \\x\n");
    int accepted = 0;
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
                text.insert(at, text[at]);
                break;
            }
        }
        // One-way check: texts the scan rejects are never compared with Qt.
        if (scan(text)) {
            ++accepted;
            QVERIFY2(qtAcceptsObject(text), text.constData());
        }
    }
    // Many damaged copies remain valid JSON (a changed digit, say).
    QVERIFY(accepted > 1000);
}

QTEST_APPLESS_MAIN(TestJsonScan)
#include "tst_jsonscan.moc"
