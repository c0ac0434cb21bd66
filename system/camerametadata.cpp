#include "camerametadata.h"

#include "countinginforeader.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace CameraMetadata {

namespace {

// parseJson without the variant conversion: metadata packets come with every
// frame, and only a few keys of each are read.
QJsonObject parseObject(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("JSON::parse() error: ") + error.errorString();
        qWarning().noquote() << QString::fromUtf8(utf8);
        return QJsonObject();
    }
    return document.object();
}

// A time no video range contains, so that the range filter drops the sample.
constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

} // namespace

qint64 isoTimeMs(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toMSecsSinceEpoch() : NoTime;
}

const QStringList &ruleTypes()
{
    static const QStringList types{
        QStringLiteral("Counting"),          QStringLiteral("LineDetection"),
        QStringLiteral("FieldDetection"),    QStringLiteral("LoiteringDetection"),
        QStringLiteral("NonDetectionField"), QStringLiteral("FlowPathCounting"),
    };
    return types;
}

QVariantMap parseJson(const QString &text)
{
    return parseObject(text.toUtf8()).toVariantMap();
}

QList<AnalyticsRule> parseRules(const QString &text)
{
    const QVariantMap root = parseJson(text);
    QList<AnalyticsRule> rules;
    for (const QString &type : ruleTypes()) {
        const auto found = root.constFind(type);
        if (found == root.constEnd())
            continue;
        // QVariantMap keys are ordered by UTF-16 code units.
        const QVariantMap names = found->toMap();
        for (auto name = names.keyBegin(); name != names.keyEnd(); ++name)
            rules.append({*name, type});
    }
    return rules;
}

QList<CountingInfo> parseCountingInfo(const QString &text, qint64 packetTime)
{
    return parseCountingInfo(text.toUtf8(), packetTime);
}

QList<CountingInfo> parseCountingInfo(const QByteArray &utf8, qint64 packetTime)
{
    QVector<CountingInfo> samples;
    CountingInfoReader().read(utf8.constData(), size_t(utf8.size()), size_t(utf8.size()),
                              packetTime, &samples);
    return QList<CountingInfo>(samples.cbegin(), samples.cend());
}

QList<CountingInfo> parseCountingInfoWithQt(const QByteArray &utf8, qint64 packetTime)
{
    const QJsonArray data = parseObject(utf8).value(QLatin1String("Data")).toArray();
    QList<CountingInfo> samples;
    for (const QJsonValue &element : data) {
        const QJsonArray counting = element.toObject().value(QLatin1String("CountingInfo")).toArray();
        for (const QJsonValue &value : counting) {
            const QJsonObject sample = value.toObject();
            CountingInfo info;
            info.in = sample.value(QLatin1String("In")).toInt();
            info.out = sample.value(QLatin1String("Out")).toInt();
            info.ruleName = sample.value(QLatin1String("RuleName")).toString();
            info.time = packetTime > 0 ? packetTime
                                       : isoTimeMs(sample.value(QLatin1String("Time")).toString());
            samples.append(info);
        }
    }
    return samples;
}

namespace {

template <typename Samples>
QList<CountingInfo> keptIn(const Samples &samples, qint64 startMs, qint64 endMs,
                           double halfFrameMs)
{
    QList<CountingInfo> kept;
    kept.reserve(samples.size());
    for (const CountingInfo &sample : samples) {
        // Less than half a frame outside: the sample belongs to the first or
        // the last frame (its time was rounded apart from the frame's), and
        // takes that frame's time so that it counts in the frame's second.
        // In doubles: a sample without a valid time lies at the far ends of
        // the range, where the difference would overflow.
        const bool afterStart =
            sample.time >= startMs || double(startMs) - double(sample.time) < halfFrameMs;
        const bool beforeEnd =
            sample.time <= endMs || double(sample.time) - double(endMs) < halfFrameMs;
        if (afterStart && beforeEnd) {
            kept.append(sample);
            kept.last().time = qBound(startMs, sample.time, endMs);
        }
    }
    return kept;
}

} // namespace

QList<CountingInfo> filterCountingInfo(const QList<CountingInfo> &samples, qint64 startMs,
                                       qint64 endMs, double halfFrameMs)
{
    return keptIn(samples, startMs, endMs, halfFrameMs);
}

QList<CountingInfo> filterCountingInfo(const QVector<CountingInfo> &samples, qint64 startMs,
                                       qint64 endMs, double halfFrameMs)
{
    return keptIn(samples, startMs, endMs, halfFrameMs);
}

} // namespace CameraMetadata
