/*
 * Registers the SeriesFiller singleton for QML and turns a flat coordinate list into points that
 * go to a QtCharts XY series through a single replace call, so the series reports one change
 * instead of one per point.
 */
#include "seriesfiller.h"
#include "qmltypes.h"

#include <QPointF>
#include <QQmlEngine>
#include <QXYSeries>
#include <QtDebug>

void registerSeriesFillerTypes()
{
    qmlRegisterSingletonType<SeriesFiller>(
        "Tallyscope.system", 1, 0, "SeriesFiller",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new SeriesFiller(); });
}

SeriesFiller::SeriesFiller(QObject *parent) : QObject(parent) {}

bool SeriesFiller::replace(QObject *series, const QVector<qreal> &xy)
{
    auto *xySeries = qobject_cast<QtCharts::QXYSeries *>(series);
    if (!xySeries) {
        qWarning() << "SeriesFiller: not an XY series:" << series;
        return false;
    }
    if (xy.size() % 2 != 0) {
        qWarning() << "SeriesFiller: odd number of coordinates:" << xy.size();
        return false;
    }
    QVector<QPointF> points;
    points.reserve(xy.size() / 2);
    // Each pair (xy[i], xy[i+1]) becomes one point; for {0, 5, 1, 7} the series receives (0,5) and
    // (1,7).
    for (int i = 0; i < xy.size(); i += 2)
        points.append(QPointF(xy.at(i), xy.at(i + 1)));
    xySeries->replace(points);
    return true;
}
