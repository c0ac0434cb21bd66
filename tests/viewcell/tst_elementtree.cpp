// The element form of XML metadata and rules that the cell hands the overlay.
#include "elementtree.h"

#include <QJsonDocument>
#include <QtTest>

using viewcell::elementTree;

// Table-driven: each row pairs an XML input with the compact JSON its element tree must turn into.
class TestElementTree : public QObject
{
    Q_OBJECT

private slots:
    void converts_data();
    void converts();
};

void TestElementTree::converts_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("json");  // expected, compact JSON
    // Attributes become keys prefixed with @, and text goes under #text with its surrounding
    // spaces trimmed.
    QTest::newRow("attributes and text")
        << QByteArray("<tt:Topic Dialect=\"x\"> tns1:RuleEngine </tt:Topic>")
        << QByteArray(R"({"tt:Topic":{"#text":"tns1:RuleEngine","@Dialect":"x"}})");
    QTest::newRow("a child once is an object")
        << QByteArray("<a><b x=\"1\"/></a>") << QByteArray(R"({"a":{"b":{"@x":"1"}}})");
    // A repeated name becomes a list in document order even with another element between its
    // occurrences; a childless element becomes an empty object.
    QTest::newRow("a child twice is a list")
        << QByteArray("<a><b x=\"1\"/><c/><b x=\"2\"/></a>")
        << QByteArray(R"({"a":{"b":[{"@x":"1"},{"@x":"2"}],"c":{}}})");
    QTest::newRow("three times")
        << QByteArray("<a><b>1</b><b>2</b><b>3</b></a>")
        << QByteArray(R"({"a":{"b":[{"#text":"1"},{"#text":"2"},{"#text":"3"}]}})");
    // The declaration yields no key; a namespace declaration is kept as an ordinary @ attribute.
    QTest::newRow("declaration and namespaces")
        << QByteArray("<?xml version=\"1.0\"?><tt:MetadataStream xmlns:tt=\"urn:tt\">"
                      "<tt:Frame UtcTime=\"t\"/></tt:MetadataStream>")
        << QByteArray(R"({"tt:MetadataStream":{"@xmlns:tt":"urn:tt","tt:Frame":{"@UtcTime":"t"}}})");
    // Each rejected input is expected to give an empty map, which serializes as {}.
    QTest::newRow("not well-formed") << QByteArray("<a><b></a>") << QByteArray("{}");
    QTest::newRow("trailing garbage") << QByteArray("<a/><b") << QByteArray("{}");
    QTest::newRow("not XML") << QByteArray("{\"Tag\":1}") << QByteArray("{}");
    // A hundred nested elements are expected to be rejected just like malformed input.
    QTest::newRow("nested too deep")
        << QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100) << QByteArray("{}");
}

void TestElementTree::converts()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, json);
    // Comparing text relies on QJsonObject keeping keys sorted, which is why #text precedes
    // @Dialect and @xmlns:tt precedes tt:Frame in the expected strings.
    const QByteArray actual = QJsonDocument::fromVariant(elementTree(xml)).toJson(QJsonDocument::Compact);
    QCOMPARE(actual, json);
}

QTEST_GUILESS_MAIN(TestElementTree)
#include "tst_elementtree.moc"
