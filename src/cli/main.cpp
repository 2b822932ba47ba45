// veredo-cli: the check run, the reports and file inspection for batch use, over the same
// core as the GUI.

#include "commands.h"

#include <QCoreApplication>

namespace {

const char* const Usage =
    "Usage:\n"
    "  veredo-cli check [--labour | --no-labour] [--tolerance T] [--out FILE.mdb [--force]]\n"
    "                   PATH...\n"
    "      Imports the bid files (a folder's *.bsj then *.bsl, or single files) into a new\n"
    "      check database, runs the checks and prints the result summary. An existing --out\n"
    "      is replaced only when it is a check database, or with --force.\n"
    "  veredo-cli report DB.mdb [--tolerance T] [--tabs DIR] [--xls FILE] [--save FILE.mdb]\n"
    "      Loads a check database into the report tabs (narrowed by the price tolerance,\n"
    "      groups coloured) and lists the tabs, writes them as CSV files or saves them.\n"
    "      veredo-cli report --help tells more.\n"
    "  veredo-cli dump BIDFILE [SEGMENT]\n"
    "      Lists the segments of a bid file, or prints one segment's table as CSV.\n"
    "  veredo-cli --help\n"
    "\n"
    "Exit codes: 0 success, 1 a file or the database failed, 2 usage error.\n";

} // namespace

QTextStream& standardOutput() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& standardError() {
    static QTextStream err(stderr);
    return err;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        standardError() << QString::fromLatin1(Usage) << Qt::flush;
        return ExitUsage;
    }
    const QString command = arguments.takeFirst();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        standardOutput() << QString::fromLatin1(Usage) << Qt::flush;
        return ExitSuccess;
    }
    if (command == u"check")
        return runCheckCommand(arguments);
    if (command == u"report")
        return runReportCommand(arguments);
    if (command == u"dump")
        return runDumpCommand(arguments);
    standardError() << QStringLiteral("veredo-cli: unknown command '%1'\n\n").arg(command)
                    << QString::fromLatin1(Usage) << Qt::flush;
    return ExitUsage;
}
