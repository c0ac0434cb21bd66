#include "elementtree.h"

#include <QVariantList>
#include <QXmlStreamReader>

namespace viewcell {

namespace {

// Nesting beyond this is not metadata; it only guards the recursion.
constexpr int MaxDepth = 64;

void addChild(QVariantMap *parent, const QString &name, const QVariant &child)
{
    auto it = parent->find(name);
    if (it == parent->end()) {
        parent->insert(name, child);
    } else if (it->type() == QVariant::List) {
        QVariantList list = it->toList();
        list.append(child);
        *it = list;
    } else {
        *it = QVariantList{*it, child};
    }
}

// Reads the element whose start tag the reader is on, up to its end tag.
QVariantMap readElement(QXmlStreamReader &xml, int depth)
{
    QVariantMap element;
    for (const QXmlStreamAttribute &attribute : xml.attributes())
        element.insert(QLatin1Char('@') + attribute.qualifiedName().toString(), attribute.value().toString());
    QString text;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            if (depth >= MaxDepth) {
                xml.raiseError(QStringLiteral("nesting too deep"));
                break;
            }
            addChild(&element, name, readElement(xml, depth + 1));
        } else if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            break;
        }
    }
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        element.insert(QStringLiteral("#text"), trimmed);
    return element;
}

}  // namespace

QVariantMap elementTree(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // Names are kept as written ("tt:Frame"); fragments often use prefixes
    // they do not declare.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            const QString name = reader.qualifiedName().toString();
            QVariantMap root;
            root.insert(name, readElement(reader, 1));
            // Trailing content must still be well-formed.
            while (!reader.atEnd())
                reader.readNext();
            return reader.hasError() ? QVariantMap() : root;
        }
    }
    return QVariantMap();
}

}  // namespace viewcell
