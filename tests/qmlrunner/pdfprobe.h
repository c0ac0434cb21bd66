#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Test-only singleton (module Countproof.Testing 1.0, PdfProbe): reads a
// written PDF back with poppler's tools and looks at pictures, so that QML
// tests check what a reader of the file gets, not what we meant to write.
class PdfProbe : public QObject
{
    Q_OBJECT
public:
    // The text of the PDF as `pdftotext -layout` gives it; "" on failure.
    Q_INVOKABLE QString text(const QString &pdf) const;
    // The embedded images, extracted by `pdfimages -png` into `folder`:
    // their paths in page order.
    Q_INVOKABLE QStringList images(const QString &pdf, const QString &folder) const;
    // `sha256sum`'s digest of a file.
    Q_INVOKABLE QString sha256sum(const QString &path) const;
    // {width, height} of a picture.
    Q_INVOKABLE QVariantMap imageSize(const QString &path) const;
    // The share (0..1) of the points along a polyline (0..1 over the picture,
    // [x, y, x, y, ...]) with a pixel within `tolerance` of `colour` on each
    // channel, within `radius` pixels of the point.
    Q_INVOKABLE double shareAlong(const QString &path, const QVariantList &line, const QString &colour,
                                  int tolerance, int radius) const;
    // Renders page `page` (from 1) with `pdftoppm` at `dpi` to `png`.
    Q_INVOKABLE bool renderPage(const QString &pdf, int page, int dpi, const QString &png) const;
};
