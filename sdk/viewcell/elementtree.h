// Element form of an XML document as the overlay reads it: each element is an
// object whose attributes are keys beginning with "@", whose text is "#text",
// and whose child elements are objects under their qualified names (a list
// when a name occurs more than once).
#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace viewcell {

// {root name: root element}; empty for text that is not well-formed XML.
QVariantMap elementTree(const QByteArray &xml);

}  // namespace viewcell
