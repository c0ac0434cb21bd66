#pragma once

#include "videoimporter.h"

#include <QFuture>
#include <QObject>

// Test-only singleton (module Countproof.Testing 1.0, ImportedDay): import
// records of back-to-back files as the importer returns them, in a finished
// future, for measuring what follows the reading of the files. Each file has
// `ruleCount` Counting rules "Rule0".."RuleN" and, per rule, a counting sample
// every `sampleInterval` seconds; the timelines are built by the importer's
// own code.
class ImportedDay : public QObject
{
    Q_OBJECT
public:
    // File f starts at dayStartMs + f * secondsPerFile s, 200 ms in, and ends
    // secondsPerFile - 1 s later, 800 ms in.
    Q_INVOKABLE QFuture<VideoImporter::Reply> records(int fileCount, int secondsPerFile,
                                                      int ruleCount, int sampleInterval,
                                                      double dayStartMs) const;
};
