/*
 * Registers ImportedDay as a QML singleton that builds importer replies without reading any file.
 * Each synthetic file gets fixed names, a small rules JSON and start and end times. Its counting
 * samples are spread over the rules and passed to CameraMetadata::buildTimelines. All replies go
 * into a future that is already finished when it is returned.
 */
#include "importedday.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QQmlEngine>

namespace {

void registerImportedDay()
{
    qmlRegisterSingletonType<ImportedDay>(
        "Countproof.Testing", 1, 0, "ImportedDay",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new ImportedDay(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerImportedDay)

QFuture<VideoImporter::Reply> ImportedDay::records(int fileCount, int secondsPerFile,
                                                   int ruleCount, int sampleInterval,
                                                   double dayStartMs) const
{
    QList<CameraMetadata::AnalyticsRule> rules;
    for (int r = 0; r < ruleCount; ++r)
        rules.append({QStringLiteral("Rule%1").arg(r), QStringLiteral("Counting")});

    QFutureInterface<VideoImporter::Reply> future;
    future.reportStarted();
    for (int f = 0; f < fileCount; ++f) {
        // With dayStartMs 0 and 60 s per file, file 2 starts at 120000 ms.
        const qint64 start = qint64(dayStartMs) + qint64(f) * secondsPerFile * 1000;
        VideoImporter::Reply reply;
        reply.fileName = QStringLiteral("day-%1.mp4").arg(f);
        reply.relayPath = QStringLiteral("/tmp/recording");
        reply.jsonRules = QStringLiteral("{\"file\": %1}").arg(f);
        reply.startTimestamp = start / 1000;
        reply.startMilliSecond = 200;
        // For that file the span runs from 120 s 200 ms to 179 s 800 ms.
        reply.endTimestamp = (start + qint64(secondsPerFile - 1) * 1000) / 1000;
        reply.endMilliSecond = 800;
        QList<CameraMetadata::CountingInfo> samples;
        for (int s = 0; s < secondsPerFile; ++s) {
            // In second s, the rules s % sampleInterval, then every sampleInterval-th rule after
            // it, get a sample. With interval 3 and 5 rules, second 0 samples rules 0 and 3,
            // second 1 samples 1 and 4, and second 2 samples rule 2.
            for (int r = s % sampleInterval; r < ruleCount; r += sampleInterval) {
                CameraMetadata::CountingInfo sample;
                sample.ruleName = rules[r].name;
                sample.in = (s / sampleInterval + r) % 3;
                sample.out = (s / sampleInterval + r) % 2;
                // 437 ms past each whole second, so every sample falls inside the file's span.
                sample.time = start + qint64(s) * 1000 + 437;
                samples.append(sample);
            }
        }
        reply.timelines = CameraMetadata::buildTimelines(
            rules, samples, reply.startTimestamp * 1000 + reply.startMilliSecond,
            reply.endTimestamp * 1000 + reply.endMilliSecond);
        // The result index f keeps the replies in file order.
        future.reportResult(reply, f);
    }
    future.reportFinished();
    return future.future();
}
