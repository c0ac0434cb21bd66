/*
 * Builds a PDF verification report from a QVariantMap that describes recordings, rules,
 * disagreements and an optional sampled audit. writeNow first computes a SHA-256 for each
 * recording and grabs one frame for each disagreement, drawing the rule's lines on it. It then
 * lays out every page as a list of deferred drawing steps in PageLayout, so the footer can print
 * the page count. Finally it paints into an in-memory buffer and writes the file in one atomic
 * step. write runs writeNow on the global thread pool and returns the error text as the future's
 * result. The operator's name is kept in QSettings, and the class is registered as a QML singleton
 * at startup.
 */
#include "reportwriter.h"

#include "atomicfile.h"
#include "framegrabber.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QInputDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlEngine>
#include <QRunnable>
#include <QSettings>
#include <QThreadPool>

#include <openssl/evp.h>

#include <functional>
#include <memory>

namespace {

// One settings key shared by operatorName and setOperatorName, so the name persists between runs.
const char OperatorKey[] = "Report/operatorName";

// Page geometry at the writer's resolution (150 dots per inch, A4).
constexpr int Dpi = 150;
// 110 dots at 150 dpi is about 0.73 inch, roughly 18.6 mm, on every side.
constexpr int Margin = 110;
// Pictures of disagreements: wide enough to see the door, small enough for
// four or five on a page.
constexpr int ThumbnailWidth = 320;
// Frames are grabbed 320 pixels wide and drawn scaled to 300 dots, which is 2 inches on the page.
constexpr int ThumbnailDrawWidth = 300;

// Lets unique_ptr free the OpenSSL context on each return path of fileDigest.
struct DigestDeleter
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};

// OpenSSL's SHA-256: it uses the processor's SHA instructions, some twenty
// times faster than Qt's own, which matters for a day of recordings.
QString fileDigest(const QString &path, QString *error)
{
    // On failure the error text is set and an empty string returned; the caller tests the error,
    // not the result.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return QString();
    }
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        *error = QStringLiteral("Cannot compute the SHA-256 of %1").arg(path);
        return QString();
    }
    // Reads in 1 MiB chunks (1 << 20 = 1048576 bytes); only the n bytes read are hashed, so the
    // buffer need not be initialised.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
            return QString();
        }
        // A read of zero bytes marks the end of the file.
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.constData(), size_t(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    // A SHA-256 digest is 32 bytes, so the result is 64 lowercase hex characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QString zoneText(int offsetSeconds)
{
    // The sign comes from the offset and the digits from its absolute value: -16200 gives 270
    // minutes, so "UTC-04:30"; 0 gives "UTC+00:00".
    const int minutes = qAbs(offsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
            .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The rule drawn over a picture as the overlay draws it: its lines in the
// rule colour, round-capped.
void drawRule(QImage *picture, const QVariantList &lines, const QColor &colour)
{
    QPainter painter(picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen scales with the picture: a 320-pixel frame gives 320 / 80 = 4, and narrow pictures
    // never go below 3.
    QPen pen(colour, std::max(3.0, picture->width() / 80.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    for (const QVariant &line : lines) {
        const QVariantList xy = line.toList();
        // Each line is a flat list of x, y pairs as fractions of the picture size; an odd last
        // value is ignored and a line with fewer than two points is not drawn.
        QPolygonF polyline;
        for (int i = 0; i + 1 < xy.size(); i += 2)
            polyline << QPointF(xy[i].toDouble() * picture->width(), xy[i + 1].toDouble() * picture->height());
        if (polyline.size() >= 2)
            painter.drawPolyline(polyline);
    }
}

// The pages as lists of drawing steps, so that each page's footer can say
// how many pages there are.
class PageLayout
{
public:
    explicit PageLayout(QPdfWriter *writer) : m_writer(writer)
    {
        m_width = writer->width();
        m_height = writer->height();
        newPage();
    }

    using Step = std::function<void(QPainter &)>;

    // Usable width between the side margins: an A4 page is about 1240 dots wide at 150 dpi, which
    // leaves about 1020.
    int width() const { return m_width - 2 * Margin; }

    QFont font(double points, bool bold = false) const
    {
        QFont f(QStringLiteral("Roboto"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }

    // Metrics are taken against the writer, so heights are in its 150-dpi dots rather than screen
    // pixels.
    int lineHeight(const QFont &f) const { return QFontMetrics(f, m_writer).lineSpacing(); }

    // Room for `height` on this page, else a new page.
    void need(int height)
    {
        // Example: an A4 page is about 1754 dots high, so content must end by about 1644; a taller
        // block goes to the top of a new page.
        if (m_y + height > m_height - Margin)
            newPage();
    }

    void gap(int height) { m_y += height; }

    // A line of text; columns at the given x offsets when `columns` holds more than one.
    void text(const QStringList &columns, const QFont &f, const QVector<int> &offsets = {})
    {
        const int h = lineHeight(f);
        need(h);
        const int y = m_y;
        const int width = this->width();
        // The step captures everything by value because it runs later in paint, after this call's
        // locals are gone.
        m_pages.last() << [columns, f, offsets, y, h, width](QPainter &p) {
            p.setFont(f);
            p.setPen(Qt::black);
            for (int i = 0; i < columns.size(); ++i) {
                const int x = Margin + (i < offsets.size() ? offsets[i] : 0);
                // Each column runs to the next offset, and the last one to the full width: with
                // offsets {0, 70, 300}, column 1 starts at 70 and is 230 wide.
                const int w = (i + 1 < offsets.size() ? offsets[i + 1] : width) - (x - Margin);
                p.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, columns[i]);
            }
        };
        m_y += h;
    }

    // Long text wrapped over the width from x offset `indent`: anywhere (a
    // path) or, with Qt::TextWordWrap, between words (a sentence).
    void paragraph(const QString &text, const QFont &f, int indent = 0, int wrap = Qt::TextWrapAnywhere)
    {
        // The very tall rectangle only measures how high the wrapped text will be, so the block
        // can be kept on one page.
        const QRect bounds = QFontMetrics(f, m_writer).boundingRect(
                QRect(0, 0, width() - indent, 100000), wrap, text);
        need(bounds.height());
        const QRect rect(Margin + indent, m_y, width() - indent, bounds.height());
        m_pages.last() << [text, f, rect, wrap](QPainter &p) {
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(rect, wrap, text);
        };
        m_y += bounds.height();
    }

    // A picture at the left with lines of text beside it.
    void pictureRow(const QImage &picture, const QStringList &lines, const QFont &f)
    {
        // The picture keeps its aspect ratio at 300 dots wide: a 320 × 180 frame is drawn 300 ×
        // 168. A missing picture takes the height of its text lines.
        const int pictureHeight = picture.isNull() ? lineHeight(f) * lines.size()
                : ThumbnailDrawWidth * picture.height() / std::max(1, picture.width());
        // The row takes the taller of picture and text, plus 20 dots of space below.
        const int height = std::max(pictureHeight, lineHeight(f) * int(lines.size())) + 20;
        need(height);
        const int y = m_y;
        const int h = lineHeight(f);
        m_pages.last() << [picture, lines, f, y, h, pictureHeight](QPainter &p) {
            if (!picture.isNull())
                p.drawImage(QRect(Margin, y, ThumbnailDrawWidth, pictureHeight), picture);
            p.setFont(f);
            p.setPen(Qt::black);
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QRect(Margin + ThumbnailDrawWidth + 30, y + i * h, 2000, h),
                           Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        };
        m_y += height;
    }

    void rule()
    {
        need(10);
        const int y = m_y + 4;
        const int x2 = m_width - Margin;
        m_pages.last() << [y, x2](QPainter &p) {
            p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
            p.drawLine(Margin, y, x2, y);
        };
        m_y += 10;
    }

    // Starts only a list of steps; the writer's own page break happens in paint.
    void newPage()
    {
        m_pages.append(QVector<Step>());
        m_y = Margin;
    }

    // Paints every page with its footer.
    void paint(QPainter &painter, const QString &footer)
    {
        const QFont small = font(8);
        for (int i = 0; i < m_pages.size(); ++i) {
            // The writer already has its first page open, so a page is added only from the second
            // onward.
            if (i > 0)
                m_writer->newPage();
            for (const Step &step : qAsConst(m_pages[i]))
                step(painter);
            painter.setFont(small);
            painter.setPen(QColor(0x55, 0x55, 0x55));
            // The footer sits 30 dots below the bottom margin line, with the title at the left and
            // the page count at the right of the same rectangle.
            painter.drawText(QRect(Margin, m_height - Margin + 30, m_width - 2 * Margin, lineHeight(small)),
                             Qt::AlignLeft | Qt::AlignVCenter, footer);
            painter.drawText(QRect(Margin, m_height - Margin + 30, m_width - 2 * Margin, lineHeight(small)),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Page %1 of %2").arg(i + 1).arg(m_pages.size()));
        }
    }

private:
    QPdfWriter *m_writer;
    int m_width = 0;
    int m_height = 0;
    int m_y = 0;
    QVector<QVector<Step>> m_pages;
};

QString countText(const QVariant &value)
{
    // A missing or non-numeric value prints as 0.
    return QString::number(value.toLongLong());
}

// A figure of the audit, or a dash where there is none.
QString figureText(const QVariant &value)
{
    // Unlike countText, this keeps the text as given, such as a decimal ratio, and prints a dash
    // only when it is empty.
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Cells of a table row: the values of `keys` in `map`, each through `format`.
QStringList cells(const QVariantMap &map, const QStringList &keys, QString (*format)(const QVariant &))
{
    QStringList texts;
    for (const QString &key : keys)
        texts << format(map.value(key));
    return texts;
}

// The order matches the count column headings, Camera in, Camera out, Manual in, Manual out, in
// each table that uses it.
const QStringList CountKeys = { QStringLiteral("cameraIn"), QStringLiteral("cameraOut"), QStringLiteral("manualIn"),
                                QStringLiteral("manualOut") };

// The sampled audit: its settings, the counted clips, the accuracy over them
// and the estimate for the whole video.
void writeAudit(PageLayout &layout, const QVariantMap &audit, const QFont &subheading, const QFont &body)
{
    const QFont bold = layout.font(9, true);
    layout.gap(20);
    // Asks for room for eight subheading lines so the heading does not sit alone at the foot of a
    // page.
    layout.need(layout.lineHeight(subheading) * 8);
    layout.text({ QStringLiteral("Sampled audit") }, subheading);
    layout.rule();
    layout.text({ QStringLiteral("Rule: ") + audit.value(QStringLiteral("rule")).toString() }, body);
    layout.text({ QStringLiteral("Seed: %1 (the same seed draws the same clips again)")
                          .arg(audit.value(QStringLiteral("seed")).toString()) },
                body);
    layout.text({ QStringLiteral("Clip length: %1; total time to count: %2")
                          .arg(audit.value(QStringLiteral("clipLengthText")).toString(),
                               audit.value(QStringLiteral("totalText")).toString()) },
                body);
    layout.text({ QStringLiteral("Clips counted: ") + audit.value(QStringLiteral("countedText")).toString() },
                body);
    for (const QVariant &note : audit.value(QStringLiteral("notes")).toList())
        layout.paragraph(note.toString(), bold, 0, Qt::TextWordWrap);
    layout.gap(14);

    const QVector<int> clipColumns = { 0, 70, 300, 530, 650, 780, 900 };
    layout.text({ QStringLiteral("Clip"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Camera in"),
                  QStringLiteral("Camera out"), QStringLiteral("Manual in"), QStringLiteral("Manual out") },
                bold, clipColumns);
    for (const QVariant &value : audit.value(QStringLiteral("clips")).toList()) {
        const QVariantMap clip = value.toMap();
        layout.text(QStringList { countText(clip.value(QStringLiteral("number"))),
                                  clip.value(QStringLiteral("start")).toString(),
                                  clip.value(QStringLiteral("end")).toString() }
                            + cells(clip, CountKeys, countText),
                    body, clipColumns);
    }
    // The total row reads the same four keys from the audit map itself rather than from a clip.
    layout.text(QStringList { QStringLiteral("Total"), QString(), QString() } + cells(audit, CountKeys, countText),
                bold, clipColumns);
    layout.gap(10);
    layout.text({ QStringLiteral("Camera accuracy rate over the counted clips: ")
                          + audit.value(QStringLiteral("accuracy")).toString() },
                bold);
    layout.gap(14);

    layout.text({ QStringLiteral("Whole video, estimated from the counted clips with a 95 % interval") },
                layout.font(10, true));
    const QVector<int> estimateColumns = { 0, 140, 280, 400, 530, 670, 790 };
    layout.text({ QString(), QStringLiteral("True/camera"), QStringLiteral("Low 95%"), QStringLiteral("High 95%"),
                  QStringLiteral("True total"), QStringLiteral("Low 95%"), QStringLiteral("High 95%") },
                bold, estimateColumns);
    for (const QVariant &value : audit.value(QStringLiteral("wholeVideo")).toList()) {
        const QVariantMap row = value.toMap();
        layout.text(QStringList { row.value(QStringLiteral("label")).toString() }
                            + cells(row, { QStringLiteral("ratio"), QStringLiteral("ratioLow"),
                                           QStringLiteral("ratioHigh"), QStringLiteral("total"),
                                           QStringLiteral("totalLow"), QStringLiteral("totalHigh") },
                                    figureText),
                    body, estimateColumns);
    }
    layout.gap(6);
    layout.paragraph(QStringLiteral("True totals: the camera's totals of the whole video (in %1, out %2) times "
                                    "the ratio of true (manual) to camera counts in the clips.")
                             .arg(countText(audit.value(QStringLiteral("videoIn"))),
                                  countText(audit.value(QStringLiteral("videoOut")))),
                     body, 0, Qt::TextWordWrap);
}

} // namespace

ReportWriter::ReportWriter(QObject *parent) : QObject(parent) {}

QString ReportWriter::operatorName() const
{
    // A default QSettings uses the application's organisation and name, so the value is per
    // application and per user.
    return QSettings().value(QLatin1String(OperatorKey)).toString();
}

void ReportWriter::setOperatorName(const QString &name)
{
    // Skips the write and the change signal when the name is unchanged.
    if (name == operatorName())
        return;
    QSettings().setValue(QLatin1String(OperatorKey), name);
    emit operatorNameChanged();
}

QString ReportWriter::askOperatorName()
{
    const QString known = operatorName();
    // A saved name is returned as it was stored; a blank one counts as none and leads to the
    // dialog.
    if (!known.trimmed().isEmpty())
        return known;
    bool ok = false;
    const QString name = QInputDialog::getText(nullptr, tr("Operator"),
                                               tr("Your name, printed on every verification report:"),
                                               QLineEdit::Normal, QString(), &ok).trimmed();
    // Cancel or an empty entry returns "" and saves nothing.
    if (!ok || name.isEmpty())
        return QString();
    setOperatorName(name);
    return name;
}

QFuture<QString> ReportWriter::write(const QString &path, const QVariantMap &report)
{
    // The shared pointer keeps the future interface alive until the pooled task has reported its
    // result and finished.
    auto future = std::make_shared<QFutureInterface<QString>>();
    future->reportStarted();
    QThreadPool::globalInstance()->start(QRunnable::create([future, path, report]() {
        // Each progress call sets the range again, so the future's range follows the total that
        // writeNow computes.
        const QString error = writeNow(path, report, [future](int done, int total) {
            future->setProgressRange(0, total);
            future->setProgressValue(done);
        });
        future->reportResult(error);
        future->reportFinished();
    }));
    return future->future();
}

QString ReportWriter::writeNow(const QString &path, const QVariantMap &report,
                               const std::function<void(int, int)> &progress)
{
    const QVariantList recordings = report.value(QStringLiteral("recordings")).toList();
    const QVariantList rules = report.value(QStringLiteral("rules")).toList();
    const QColor ruleColour(report.value(QStringLiteral("ruleColour"), QStringLiteral("#20f4d4")).toString());

    // The work to report progress over: each file digested, each picture decoded.
    QVector<FrameGrabber::Request> requests;
    // A request's third field is its own index into owners, so a grabbed picture can be traced
    // back to its rule and disagreement.
    QVector<QPair<int, int>> owners; // rule, disagreement of each request
    for (int r = 0; r < rules.size(); ++r) {
        const QVariantList disagreements = rules[r].toMap().value(QStringLiteral("disagreements")).toList();
        for (int d = 0; d < disagreements.size(); ++d) {
            const QVariantMap item = disagreements[d].toMap();
            requests.append({ item.value(QStringLiteral("path")).toString(),
                              item.value(QStringLiteral("cameraMs")).toLongLong(), int(owners.size()) });
            owners.append({ r, d });
        }
    }
    // The extra 1 is the final file write. Example: 2 recordings and 3 disagreements give a total
    // of 6.
    const int total = recordings.size() + requests.size() + 1;
    int done = 0;
    auto step = [&]() {
        ++done;
        if (progress)
            progress(done, total);
    };
    if (progress)
        progress(0, total);

    QStringList sizes;
    QStringList digests;
    for (const QVariant &recording : recordings) {
        const QString file = recording.toMap().value(QStringLiteral("path")).toString();
        QString error;
        digests << fileDigest(file, &error);
        // A file that cannot be digested stops the report before anything is laid out or written.
        if (!error.isEmpty())
            return error;
        sizes << QString::number(QFileInfo(file).size());
        step();
    }

    QVector<QImage> pictures(requests.size());
    // The cancel callback always returns false, so grabbing is never cut short.
    FrameGrabber::grab(requests, ThumbnailWidth, [&](int index, const QImage &picture) {
        // A null picture stays null, so its row later says that no picture could be decoded.
        QImage drawn = picture;
        if (!drawn.isNull()) {
            const auto owner = owners[index];
            const QVariantMap item = rules[owner.first].toMap().value(QStringLiteral("disagreements"))
                    .toList()[owner.second].toMap();
            drawRule(&drawn, item.value(QStringLiteral("lines")).toList(), ruleColour);
        }
        pictures[index] = drawn;
        step();
    }, [] { return false; });

    // The whole PDF is built in memory first; the destination file is written only once the
    // document is complete.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(Dpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Zero writer margins; the layout applies its own Margin to every side.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(report.value(QStringLiteral("title")).toString());
    writer.setCreator(QStringLiteral("Countproof ") + report.value(QStringLiteral("version")).toString());

    PageLayout layout(&writer);
    const QFont heading = layout.font(16, true);
    const QFont subheading = layout.font(12, true);
    const QFont body = layout.font(9);
    // Monospaced, so the 64-character digest lines up.
    const QFont mono = [&] { QFont f = layout.font(8); f.setFamily(QStringLiteral("DejaVu Sans Mono")); return f; }();

    layout.text({ report.value(QStringLiteral("title")).toString() }, heading);
    layout.gap(10);
    layout.text({ QStringLiteral("Operator: ") + report.value(QStringLiteral("operatorName")).toString() }, body);
    layout.text({ QStringLiteral("Made: ") + report.value(QStringLiteral("createdText")).toString() }, body);
    if (report.contains(QStringLiteral("zoneText")))
        layout.text({ QStringLiteral("Times: in ") + report.value(QStringLiteral("zoneText")).toString() }, body);
    layout.text({ QStringLiteral("Countproof ") + report.value(QStringLiteral("version")).toString() }, body);
    layout.gap(20);

    layout.text({ QStringLiteral("Recordings") }, subheading);
    layout.rule();
    for (int i = 0; i < recordings.size(); ++i) {
        const QVariantMap recording = recordings[i].toMap();
        // Keeps a recording's block of about five lines together on one page.
        layout.need(layout.lineHeight(body) * 5);
        layout.text({ recording.value(QStringLiteral("name")).toString() }, layout.font(9, true));
        layout.paragraph(recording.value(QStringLiteral("path")).toString(), body, 30);
        layout.text({ QStringLiteral("Size: %1 bytes").arg(sizes[i]) }, body, { 30 });
        layout.text({ QStringLiteral("SHA-256: ") + digests[i] }, mono, { 30 });
        layout.text({ QStringLiteral("Camera time: %1 to %2")
                              .arg(recording.value(QStringLiteral("startText")).toString(),
                                   recording.value(QStringLiteral("endText")).toString()) },
                    body, { 30 });
        // Any non-zero value is shown as "on", with the raw number beside it.
        const int dst = recording.value(QStringLiteral("daylightSaving")).toInt();
        layout.text({ QStringLiteral("Camera clock: zone offset %1, daylight saving %2 (%3)")
                              .arg(zoneText(recording.value(QStringLiteral("zoneOffset")).toInt()))
                              .arg(dst)
                              .arg(dst != 0 ? QStringLiteral("on") : QStringLiteral("off")) },
                    body, { 30 });
        layout.gap(10);
    }

    const QVariantMap audit = report.value(QStringLiteral("audit")).toMap();
    // The audit section appears only when the report has a non-empty audit map.
    if (!audit.isEmpty())
        writeAudit(layout, audit, subheading, body);

    const QVector<int> hourColumns = { 0, 300, 480, 660, 840 };
    // Pictures are taken in the same rule-then-disagreement order the requests were built in;
    // value() gives a null image past the end.
    int pictureIndex = 0;
    for (const QVariant &value : rules) {
        const QVariantMap rule = value.toMap();
        layout.gap(20);
        layout.need(layout.lineHeight(subheading) * 8);
        layout.text({ QStringLiteral("Rule ") + rule.value(QStringLiteral("rule")).toString() }, subheading);
        layout.rule();
        if (rule.value(QStringLiteral("auditClipsOnly")).toBool())
            layout.paragraph(QStringLiteral("Counted in the sampled audit's clips only: the span, the totals, "
                                            "the rate and the hours below cover the seconds watched in them, "
                                            "not the whole video."),
                             layout.font(9, true), 0, Qt::TextWordWrap);
        // Wrapped: a validation with jumps, or an audit, counts many stretches.
        layout.paragraph(QStringLiteral("Span counted: %1 (whole video: %2)")
                                 .arg(rule.value(QStringLiteral("spanText")).toString(),
                                      rule.value(QStringLiteral("coversWholeVideo")).toBool()
                                              ? QStringLiteral("yes") : QStringLiteral("no")),
                         body, 0, Qt::TextWordWrap);
        layout.text({ QStringLiteral("Camera totals: in %1, out %2")
                              .arg(countText(rule.value(QStringLiteral("cameraIn"))),
                                   countText(rule.value(QStringLiteral("cameraOut")))) },
                    body);
        layout.text({ QStringLiteral("Manual totals: in %1, out %2")
                              .arg(countText(rule.value(QStringLiteral("manualIn"))),
                                   countText(rule.value(QStringLiteral("manualOut")))) },
                    body);
        layout.text({ QStringLiteral("Camera accuracy rate: %1 (in %2, out %3)")
                              .arg(rule.value(QStringLiteral("accuracy")).toString(),
                                   rule.value(QStringLiteral("accuracyIn")).toString(),
                                   rule.value(QStringLiteral("accuracyOut")).toString()) },
                    layout.font(9, true));
        layout.gap(14);

        layout.text({ QStringLiteral("Hour"), QStringLiteral("Camera in"), QStringLiteral("Camera out"),
                      QStringLiteral("Manual in"), QStringLiteral("Manual out") },
                    layout.font(9, true), hourColumns);
        for (const QVariant &hourValue : rule.value(QStringLiteral("hours")).toList()) {
            const QVariantMap hour = hourValue.toMap();
            layout.text(QStringList { hour.value(QStringLiteral("hour")).toString() }
                                + cells(hour, CountKeys, countText),
                        body, hourColumns);
        }
        layout.gap(14);

        const QVariantList disagreements = rule.value(QStringLiteral("disagreements")).toList();
        const qint64 more = rule.value(QStringLiteral("moreDisagreements")).toLongLong();
        // The heading counts the unlisted disagreements too: 5 listed and 12 more give
        // "Disagreements: 17".
        layout.text({ QStringLiteral("Disagreements: %1").arg(disagreements.size() + more) }, layout.font(10, true));
        if (disagreements.isEmpty())
            layout.text({ QStringLiteral("None: the camera counted every second as you did.") }, body);
        for (const QVariant &itemValue : disagreements) {
            const QVariantMap item = itemValue.toMap();
            // Requests were numbered in this same order.
            const QImage picture = pictures.value(pictureIndex++);
            QStringList lines = { item.value(QStringLiteral("timeText")).toString(),
                                  QStringLiteral("Camera: in %1, out %2")
                                          .arg(countText(item.value(QStringLiteral("cameraIn"))),
                                               countText(item.value(QStringLiteral("cameraOut")))),
                                  QStringLiteral("Manual: in %1, out %2")
                                          .arg(countText(item.value(QStringLiteral("manualIn"))),
                                               countText(item.value(QStringLiteral("manualOut")))) };
            if (picture.isNull())
                lines << QStringLiteral("(no picture could be decoded at this time)");
            layout.pictureRow(picture, lines, body);
        }
        if (more > 0)
            layout.text({ QStringLiteral("%1 more disagreements are not listed.").arg(more) }, layout.font(9, true));
    }

    QPainter painter;
    // If painting cannot start, the error is returned and no file is written.
    if (!painter.begin(&writer))
        return QStringLiteral("Cannot make the report");
    layout.paint(painter, report.value(QStringLiteral("title")).toString() + QStringLiteral(" · ")
                                  + report.value(QStringLiteral("createdText")).toString());
    painter.end();
    pdf.close();

    const QString error = writeFileAtomically(path, pdf.data(), AtomicFile::FollowLink);
    // The last step comes after the write, so progress reaches the total only once the file is
    // done.
    step();
    return error;
}

void registerReportWriterTypes()
{
    // The factory creates a new ReportWriter for each QML engine that asks for the singleton.
    qmlRegisterSingletonType<ReportWriter>(
            "Tallyscope.system", 1, 0, "ReportWriter",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new ReportWriter(); });
}

// Registered with the other native types while the application object is
// constructed; it does not depend on their order.
static void registerReportWriter()
{
    registerReportWriterTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerReportWriter)
