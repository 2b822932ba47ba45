#pragma once

#include "workbookcontent.h"

#include <QString>

// Writes the workbook as an .xlsx file at `path`, creating or replacing it, through
// libxlsxwriter in its constant-memory mode: each row is written out before the next is asked
// for. A sheet holds at most 1 048 576 rows and 16 384 columns (more is refused before
// anything is written); a text longer than 32 767 characters is cut there.
//
// Failures and stops come back as values; a file left at `path` is then incomplete and the
// caller discards it (the export writes to a SafeFile's temporary path). libxlsxwriter's own
// temporary files (one per sheet, and the parts it zips) are made in the folder of `path` and
// unlinked as soon as they are opened, so none is left behind whatever the outcome.
WorkbookWriteResult WriteXlsxWorkbook(const WorkbookContent& content, const QString& path,
                                      const WriteProgress& progress);
