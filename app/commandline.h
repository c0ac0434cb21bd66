#pragma once

#include <QStringList>

// The program's command line: recordings to import, --help and --version.
// Qt's own options (-platform, -style, ...) are taken out by the
// application object before the recordings are read.
namespace CommandLine {

// The arguments as the process got them, program name first.
QStringList fromArgv(int argc, char *argv[]);

// The text of --help; the manual page is made from it too. Needs the
// application object.
QString helpText();

// The text of --version.
QString versionText();

// Answers --help or --version on standard output and returns the exit code,
// or returns -1 when neither was asked for. Call it before the application
// object exists: it makes a core application of its own for the answer, so
// that both work without a display.
int answerInformationRequest(int &argc, char *argv[]);

// Why the arguments cannot be used (an unknown option), or empty.
QString error(const QStringList &arguments);

// The recordings named by the arguments, as given.
QStringList recordings(const QStringList &arguments);

} // namespace CommandLine
