#pragma once

#include "outcome.h"

#include <QString>

class ReportBook;
class ReportGrid;

// The report tabs as CSV files (RFC 4180, UTF-8): one file per tab, named "<tab>-<caption>.csv"
// (1-目录.csv …), holding the field names of row 1 and then every data row: the columns with a
// field name (and any other holding data, named by its letter), texts as the grid holds them,
// numbers with the column's decimals and no thousands separators, plus a last column "colour" with
// the row's text colour as #rrggbb (empty for the default colour). Files are written under a
// temporary name and renamed when complete (SafeFile). Failed: the reason in the reviewer's words
// (title "错误提示：").
Outcome WriteReportCsv(const ReportBook& book, const QString& folder);

// One tab's CSV text, as written to its file.
QByteArray ReportCsv(const ReportGrid& grid);
