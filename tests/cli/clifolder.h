#pragma once

#include "testfolder.h"

#include <QString>
#include <QStringList>

// What a run of veredo-cli left: its exit code (-1 when it did not end in time, -2 when it
// crashed) and its two streams.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// A program folder holding a copy of veredo-cli and the built data files; the program runs
// with the folder as its working directory.
class CliFolder {
public:
    CliFolder();

    QString path(const QString& relative) const { return folder.path() + u'/' + relative; }

    // Runs the program with these arguments and waits for it (two minutes at most).
    CliRun command(const QStringList& arguments) const;
    CliRun report(const QStringList& arguments) const {
        return command(QStringList{QStringLiteral("report")} + arguments);
    }

    // Writes the unit-price tolerance into the folder's settings file.
    bool setTolerance(const QString& tolerance) const;

    TestFolder folder;
    QString program;
};
