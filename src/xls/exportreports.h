#pragma once

#include <QString>
#include <QStringList>

class Progress;
class ReportBook;

// How an export ended, with the message the front end shows (empty when there is none).
struct ExportResult {
    enum class Outcome { Exported, BadExtension, CopyFailed, WriteFailed, Stopped };
    Outcome outcome = Outcome::Exported;
    QString title;   // message box title
    QString message; // in the reviewer's words
    // Sheets that continue a report too long for one sheet ("综合单价检查(2)" …), in order.
    QStringList continuationSheets;

    bool exported() const { return outcome == Outcome::Exported; }
};

// Exports the report tabs to a workbook at `target`: an .xls workbook (sheets of at most
// 65 535 data rows) when the name ends in ".xls", an .xlsx workbook when it ends in ".xlsx",
// any case; any other name is refused with "文件后缀名必须为‘.xls’". The sheets, their names,
// first-row titles and column widths follow the template (an .xls workbook, normally
// data/excel01.dat); a template that is missing or cannot be read refuses the export with
// "复制文件失败" and the reason. ReportWorkbook (reportworkbook.h) says where each tab goes.
//
// Progress shows "正在保存‘<caption>’ n/(L+2)" for tab n of L, then the two colouring steps
// (the colours themselves come from the grids, as the browser shows them). A stop through
// progress abandons the file.
//
// The workbook is written through SafeFile: to a temporary file of its own beside the target,
// renamed over the target only when complete, so an export that fails or is stopped leaves an
// existing file untouched and removes its temporary file (and another file of the folder, such
// as "<target>.tmp", is never touched); the reason of a failure (disk full, folder not
// writable) is in the message.
// The grids are not changed. Errors come back as values.
ExportResult ExportReports(const ReportBook& book, const QString& target,
                           const QString& templatePath, Progress& progress);

// The notice that some reports went on in further sheets, naming them, or an empty text.
QString ContinuationSheetsMessage(const ExportResult& result);
