#include "commands.h"

int runCheckCommand(const QStringList&)
{
    standardError() << QStringLiteral("veredo-cli: the check command is not available yet\n")
                    << Qt::flush;
    return ExitFailure;
}
