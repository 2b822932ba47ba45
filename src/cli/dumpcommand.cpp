#include "commands.h"

int runDumpCommand(const QStringList&)
{
    standardError() << QStringLiteral("veredo-cli: the dump command is not available yet\n")
                    << Qt::flush;
    return ExitFailure;
}
