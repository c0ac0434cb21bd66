#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <QVariantMap>

// The camera's analytics as it is stored in a recording: the rule set (JSON
// user data, stored once) and the counting samples of the metadata packets.
// Pure functions; they run on the import job's worker thread.
namespace CameraMetadata {

struct AnalyticsRule
{
    QString name;
    QString type;
};

struct CountingInfo
{
    qint32 in = 0;
    qint32 out = 0;
    qint64 time = 0;  // ms since the Unix epoch
    QString ruleName;
};

// Rule types in the order they are looked for in the rules text.
const QStringList &ruleTypes();

// Top-level object of a JSON text; empty when the text does not parse or is
// not an object. A parse error logs two warnings: the error, then the text.
QVariantMap parseJson(const QString &text);

// Rules of every known type, types in ruleTypes() order, names ascending.
QList<AnalyticsRule> parseRules(const QString &text);

// Samples of one metadata packet, in document order. A positive `packetTime`
// (ms) is every sample's time; otherwise each sample's own "Time" text is.
// (An import job reads its packets through one CountingInfoReader instead.)
QList<CountingInfo> parseCountingInfo(const QString &text, qint64 packetTime);
// The same on UTF-8 bytes, as they come from a metadata packet.
QList<CountingInfo> parseCountingInfo(const QByteArray &utf8, qint64 packetTime);
// The same through Qt's JSON parser alone: what decides, with its warnings,
// every text that the fast parser refuses.
QList<CountingInfo> parseCountingInfoWithQt(const QByteArray &utf8, qint64 packetTime);

// A sample's "Time" text as ms since the epoch; a time outside every video
// range when it is not an ISO 8601 date-time.
qint64 isoTimeMs(const QString &text);

// Samples whose time lies in [startMs, endMs], order kept. With a frame
// length, a sample less than half a frame before the start or after the end
// belongs to the first or last frame: it is kept, with that frame's time.
QList<CountingInfo> filterCountingInfo(const QList<CountingInfo> &samples, qint64 startMs,
                                       qint64 endMs, double halfFrameMs = 0);
// The same from a vector: an import job gathers its samples in one block, so
// that they do not lie scattered among the reader's buffers while it reads.
QList<CountingInfo> filterCountingInfo(const QVector<CountingInfo> &samples, qint64 startMs,
                                       qint64 endMs, double halfFrameMs = 0);

} // namespace CameraMetadata
