#pragma once

#include <QStringList>
#include <QTextStream>

// The sub-commands of veredo-cli. Each takes its arguments after the command name and
// returns the exit code: 0 success, 1 failure (message on stderr), 2 usage error.
int runCheckCommand(const QStringList& arguments);
int runDumpCommand(const QStringList& arguments);
int runReportCommand(const QStringList& arguments);
int runVerdictsCommand(const QStringList& arguments);
// True when the report command writes the review report, which needs the GUI application.
bool ReportCommandNeedsGui(const QStringList& arguments);

// Exit codes shared by the commands.
enum ExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

QTextStream& standardOutput();
QTextStream& standardError();
