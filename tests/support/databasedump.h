#pragma once

#include <QString>
#include <QStringList>

// Every table of a database, for comparing two databases whole: "table <name>", then every row
// with every column as an SQL literal joined by '|', in row order; tables by name. An empty path
// gives an empty list; a database or table that cannot be read gives one "<cannot read …>"
// line.
QStringList DumpDatabase(const QString& path);
