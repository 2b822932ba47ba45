#pragma once

#include <QString>
#include <QStringList>

// Appends the files of the folder (not its sub-folders) that match the patterns, separated by
// "|", to the list: every match of the first pattern, then of the second, and so on, each
// pattern's matches sorted by name without regard to case. Patterns match without regard to
// case, so B.BSL is found by "*.bsl". Returns the number of entries the list then holds.
qsizetype FindFiles(const QString& folder, const QString& patterns, QStringList& list);
