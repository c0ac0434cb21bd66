/*
 * Reads the command line with a Qt parser that knows only --help, --version and positional
 * recordings. Each public function builds a fresh Parser and parses the list it is given, so they
 * share no state. answerInformationRequest works on raw argv before the application object exists.
 * error and recordings take the arguments after Qt has removed its own options.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace CommandLine {

namespace {

// Keeps the parser and its two options together, so the help text and the option checks use the
// same definitions.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows this help and exits.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Shows the program's version and exits.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Checks a network camera's people counter against the camera's own recordings.\n"
            "Opens the camera's MP4 and 3GP recordings, reads its counting rules and counts\n"
            "from them, plays the video with the rules and the tracked people drawn over it,\n"
            "lets you count people by hand with hotkeys beside the camera's counts, charts\n"
            "the camera's counts and exports the comparison as CSV with the camera's\n"
            "accuracy rate."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(
            QStringLiteral("recordings"),
            QStringLiteral("Camera recordings (*.mp4, *.3gp) to import at start, as if chosen "
                           "in the import dialog; they play in the order they were recorded."),
            QStringLiteral("[recordings...]"));
    }

    // Parse errors are kept in the parser; unknown options are reported by error().
    void parse(const QStringList &arguments) { parser.parse(arguments); }
};

QString programName(const QStringList &arguments)
{
    // An empty list still gives the message a name; otherwise the name is the first argument
    // without its folder, so /opt/x/prog gives prog.
    return arguments.isEmpty() ? QStringLiteral("countproof") : QFileInfo(arguments.first()).fileName();
}

void print(FILE *stream, const QString &text)
{
    fputs(qPrintable(text), stream);
    fflush(stream);
}

} // namespace

QStringList fromArgv(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString helpText()
{
    Parser p;
    // The usage line names the program as it is installed, wherever it runs.
    QString text = p.parser.helpText();
    // The text up to the first newline is Qt's usage line, which names the running binary; it is
    // replaced, and the rest is kept from that newline on.
    const int end = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: countproof [options] [recordings...]") + text.mid(end);
}

QString versionText()
{
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
           + QLatin1Char('\n');
}

int answerInformationRequest(int &argc, char *argv[])
{
    Parser p;
    p.parse(fromArgv(argc, argv));
    // With neither option set, -1 tells the caller to go on with a normal start.
    if (!p.parser.isSet(p.help) && !p.parser.isSet(p.version))
        return -1;
    // The core application lives only while the answer is printed, and it needs no display.
    QCoreApplication app(argc, argv);
    print(stdout, p.parser.isSet(p.help) ? helpText() : versionText());
    return 0;
}

QString error(const QStringList &arguments)
{
    Parser p;
    p.parse(arguments);
    // Only unknown options count; other parse problems return no error here.
    if (p.parser.unknownOptionNames().isEmpty())
        return QString();
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
        .arg(programName(arguments), p.parser.errorText());
}

QStringList recordings(const QStringList &arguments)
{
    Parser p;
    p.parse(arguments);
    return p.parser.positionalArguments();
}

} // namespace CommandLine
