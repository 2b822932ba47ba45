#pragma once

#include "reportpages.h"

#include <QString>

class QPagedPaintDevice;
class QWidget;
class ReportGrid;
class ReportGridView;

// Printing a report on A4 landscape at its on-screen size: the tab's caption as the title (a
// Song-style serif face, bold, 20 pixels, centred) and the field names over the columns on
// every page, the page number in the footer. ReportPages (reportpages.h) says how the report is
// cut into pages: a tab up to two pages wide is drawn smaller to fit one page wide; a wider one
// continues on further pages that repeat its identifying columns. Neither column letters nor
// row numbers are printed; cells keep their text colours. A centred column is widened for its
// longest text (up to a limit), and a centred text that still does not fit is printed from its
// start rather than cut on both sides; a field name too long for its column takes two lines.
namespace ReportPrint {

// A preview shows at most this many pages at once; a longer report asks for a range first.
constexpr int MaxPreviewPages = 300;

// Sets the device to A4 landscape with margins of 10 mm.
void setUpPage(QPagedPaintDevice& device);

// The pages of grid rows firstRow..lastRow of the tab with caption `title` on a device of this
// page size.
ReportPages pagesFor(const ReportGrid& grid, const QString& title, int firstRow, int lastRow,
                     QPagedPaintDevice& device);

// Paints pages first..last (0-based, clipped to the report's pages) of the tab with caption
// `title` onto the device, one device page each. Returns the number of pages painted.
int paint(const ReportGrid& grid, const QString& title, int firstRow, int lastRow, int firstPage,
          int lastPage, QPagedPaintDevice& device);

} // namespace ReportPrint

// The print command: the preview of the view's report, modal. For a report longer than
// ReportPrint::MaxPreviewPages the reviewer first chooses the selected rows or a page range.
void ShowReportPrintPreview(ReportGridView& view, const QString& title, QWidget* parent);
