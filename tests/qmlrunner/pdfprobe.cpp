/*
 * Registers PdfProbe as a QML singleton that inspects written PDFs through outside tools:
 * pdftotext, pdfimages, pdftoppm and sha256sum. All but pdftoppm go through run, which waits up to
 * a minute and returns standard output or empty bytes. Pictures are examined in-process with
 * QImage. shareAlong samples points along a polyline given in relative coordinates and measures
 * what share of them lie near a pixel of a given colour.
 */
#include "pdfprobe.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QtDebug>

namespace {

void registerPdfProbe()
{
    qmlRegisterSingletonType<PdfProbe>("Countproof.Testing", 1, 0, "PdfProbe",
                                       [](QQmlEngine *, QJSEngine *) -> QObject * { return new PdfProbe(); });
}

// Runs a program to completion; a timeout, crash or nonzero exit logs its error output and yields
// empty bytes, so callers get "" or no files.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments << "failed:" << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerPdfProbe)

QString PdfProbe::text(const QString &pdf) const
{
    // "-" sends the text to standard output, which run returns.
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") }));
}

QStringList PdfProbe::images(const QString &pdf, const QString &folder) const
{
    // The folder is created first; pdfimages names its output from the "image" prefix given here.
    QDir().mkpath(folder);
    run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, folder + QStringLiteral("/image") });
    QStringList paths;
    // Lists, sorted by name, every file matching the prefix, so matching files already in the
    // folder are included too.
    for (const QFileInfo &info : QDir(folder).entryInfoList({ QStringLiteral("image-*.png") }, QDir::Files, QDir::Name))
        paths << info.absoluteFilePath();
    return paths;
}

QString PdfProbe::sha256sum(const QString &path) const
{
    // sha256sum prints the digest, then spaces and the path; the first space-separated section is
    // the digest, and a failed run gives "".
    return QString::fromLatin1(run(QStringLiteral("sha256sum"), { path })).section(QLatin1Char(' '), 0, 0);
}

QVariantMap PdfProbe::imageSize(const QString &path) const
{
    const QImage image(path);
    // A missing or unreadable file gives a null image, so both sizes come out 0.
    return { { QStringLiteral("width"), image.width() }, { QStringLiteral("height"), image.height() } };
}

double PdfProbe::shareAlong(const QString &path, const QVariantList &line, const QString &colour,
                            int tolerance, int radius) const
{
    // Converted to RGB32 so that pixelColor reads plain RGB whatever the file's format.
    const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
    const QColor wanted(colour);
    // Fewer than four numbers make no segment.
    if (image.isNull() || line.size() < 4)
        return 0;
    int points = 0;
    int matching = 0;
    // Visits consecutive point pairs: [0,0, 1,0, 1,1] gives two segments, and a trailing odd value
    // is ignored.
    for (int i = 0; i + 3 < line.size(); i += 2) {
        const QPointF a(line[i].toDouble() * image.width(), line[i + 1].toDouble() * image.height());
        const QPointF b(line[i + 2].toDouble() * image.width(), line[i + 3].toDouble() * image.height());
        // Inner points of the segment: the ends may lie on the picture's edge.
        for (int step = 1; step < 20; ++step) {
            // 19 points per segment, at 1/20 to 19/20 of its length: from (0,0) to (200,0) they
            // fall at x = 10, 20, …, 190.
            const QPointF p = a + (b - a) * (step / 20.0);
            ++points;
            bool found = false;
            // Searches a square of side 2 * radius + 1, skipping pixels outside the picture and
            // stopping at the first match.
            for (int dy = -radius; dy <= radius && !found; ++dy) {
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int x = int(p.x()) + dx;
                    const int y = int(p.y()) + dy;
                    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                        continue;
                    const QColor c = image.pixelColor(x, y);
                    // Each channel must lie within tolerance on its own, so the test forms a box
                    // in colour space.
                    found = qAbs(c.red() - wanted.red()) <= tolerance
                            && qAbs(c.green() - wanted.green()) <= tolerance
                            && qAbs(c.blue() - wanted.blue()) <= tolerance;
                }
            }
            if (found)
                ++matching;
        }
    }
    // Example: two segments give 38 points, and 19 matches give 0.5.
    return points > 0 ? double(matching) / points : 0;
}

bool PdfProbe::renderPage(const QString &pdf, int page, int dpi, const QString &png) const
{
    // The last four characters, meant to be ".png", are dropped, because pdftoppm with -singlefile
    // adds ".png" to the name it is given.
    QString base = png;
    base.chop(4);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                    QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-singlefile"), pdf, base });
    return process.waitForFinished(60000) && process.exitCode() == 0;
}
