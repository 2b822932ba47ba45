#pragma once

#include "reportpages.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;
class ReportGrid;
class ReportGridView;

// Printing a report at its on-screen size: the tab's caption as the title (a Song-style serif
// face, bold, 20 pixels, centred) on every page, the two header rows and the row numbers
// repeated, columns that do not fit continuing on further pages, and the page number in the
// footer.
namespace ReportPrint {

// A preview shows at most this many pages at once; a longer report asks for a range first.
constexpr int MaxPreviewPages = 300;

// The pages of grid rows firstRow..lastRow on a device of this page size.
ReportPages pagesFor(const ReportGrid& grid, int firstRow, int lastRow, QPagedPaintDevice& device);

// Paints pages first..last (0-based, clipped to the report's pages) onto the device, one
// device page each. Returns the number of pages painted.
int paint(const ReportGrid& grid, const QString& title, int firstRow, int lastRow, int firstPage,
          int lastPage, QPagedPaintDevice& device);

} // namespace ReportPrint

// The print command: the preview of the view's report, modal. For a report longer than
// ReportPrint::MaxPreviewPages the reviewer first chooses the selected rows or a page range.
void ShowReportPrintPreview(ReportGridView& view, const QString& title, QWidget* parent);
