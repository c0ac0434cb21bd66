#pragma once

#include <QObject>
#include <QVector>

// QML singleton `SeriesFiller`: puts a whole list of points into a QtCharts
// XY series (LineSeries, SplineSeries, ScatterSeries) in one call. Appending
// from QML emits a signal and redraws per point, far too slow for a day of
// seconds; QXYSeries::replace signals once.
class SeriesFiller : public QObject
{
    Q_OBJECT
public:
    explicit SeriesFiller(QObject *parent = nullptr);

    // Replaces every point of `series` by the points of `xy`, a flat list
    // x0, y0, x1, y1, ... (an empty list clears it). Returns false, with a
    // warning and the series untouched, when `series` is not an XY series or
    // `xy` has an odd length.
    Q_INVOKABLE bool replace(QObject *series, const QVector<qreal> &xy);
};
