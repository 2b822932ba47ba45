#pragma once

#include "workbookcontent.h"

#include <QString>

// Writes the workbook as an .xls file (BIFF8 records in an OLE2 compound file) at `path`,
// creating or replacing it. A sheet holds at most 65 536 rows and 256 columns (more is refused
// before anything is written); a text longer than 32 767 characters is cut there.
//
// The rows are walked twice: first to collect the distinct texts and learn where each sheet
// will begin, then to write them; memory holds the distinct texts, never the rows. Font
// colours outside the built-in palette get palette slots of their own, so they are exact.
//
// A sheet's setup goes into its page setup (SETUP, WSBOOL, PRINTGRIDLINES), its window (WINDOW2
// and PANE for frozen panes) and its AUTOFILTERINFO; its print titles and autofilter range are
// the built-in names Print_Titles and _FilterDatabase of the sheet.
//
// Failures and stops come back as values; the file at `path` is then incomplete and the
// caller discards it (the export writes to a SafeFile's temporary path).
WorkbookWriteResult WriteXlsWorkbook(const WorkbookContent& content, const QString& path,
                                     const WriteProgress& progress);
