#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantMap>

// QML singleton `ReportWriter` (Tallyscope.system 1.0): writes the
// verification report of a validation as a PDF, off the GUI thread.
//
// The caller hands over what the state knows, as a plain map (figures and
// time texts made exactly as the CSV makes them, so the two agree):
//   title, operatorName, createdText, zoneText (the zone of the other
//   times), version, ruleColour ("#RRGGBB"),
//   recordings: [{path, name, startText, endText, zoneOffset (s), daylightSaving}],
//   rules: [{rule, spanText, coversWholeVideo, cameraIn, cameraOut, manualIn,
//            manualOut, accuracy, accuracyIn, accuracyOut,
//            hours: [{hour, cameraIn, cameraOut, manualIn, manualOut}],
//            disagreements: [{timeText, path, cameraMs, cameraIn, cameraOut,
//                             manualIn, manualOut, lines: [[x, y, x, y, ...]]}],
//            moreDisagreements, auditClipsOnly}],
//   audit (absent or null without counted clips): {rule, seed, clipLengthText,
//          totalText, countedText, notes: [text], clips: [{number, start, end,
//          cameraIn, cameraOut, manualIn, manualOut}], cameraIn, cameraOut,
//          manualIn, manualOut, accuracy, videoIn, videoOut,
//          wholeVideo: [{label, ratio, ratioLow, ratioHigh, total, totalLow,
//                        totalHigh}] (figures as text, "" where there is none)}
// and the writer adds what needs the files: their sizes, SHA-256 digests and
// a picture of every disagreement decoded from the recordings, with the
// rule's lines (0..1 over the picture) drawn over it.
class ReportWriter : public QObject
{
    Q_OBJECT
    // The name printed as the operator's; kept in the settings.
    Q_PROPERTY(QString operatorName READ operatorName WRITE setOperatorName NOTIFY operatorNameChanged)

public:
    explicit ReportWriter(QObject *parent = nullptr);

    QString operatorName() const;
    void setOperatorName(const QString &name);

    // The remembered operator's name; the first time, asks for it (a modal
    // dialog) and remembers the answer. "" when the user cancels.
    Q_INVOKABLE QString askOperatorName();

    // Writes the report to `path` (replacing it in one step). The future's
    // progress runs over the files digested and the pictures decoded; its
    // result is "" on success, else the error text for the user.
    Q_INVOKABLE QFuture<QString> write(const QString &path, const QVariantMap &report);

    // The same work on the calling thread, for tests and benchmarks.
    static QString writeNow(const QString &path, const QVariantMap &report,
                            const std::function<void(int done, int total)> &progress = {});

signals:
    void operatorNameChanged();
};

void registerReportWriterTypes();
