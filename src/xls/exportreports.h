#pragma once

#include "outcome.h"

#include <QString>
#include <QStringList>

class Progress;
class ReportBook;

// How an export ended. Failed: the reason is the message the front end shows (title
// "错误提示：", question icon). Finished: when reports went on in further sheets, one notice
// (title "提示", information icon) names them.
struct ExportResult {
    // What refused or failed the export, for a caller that tells them apart.
    enum class Failure : quint8 { None, BadExtension, CopyFailed, WriteFailed };
    Outcome outcome;
    Failure failure = Failure::None;
    // Sheets that continue a report too long for one sheet ("综合单价检查(2)" …), in order.
    QStringList continuationSheets;

    bool exported() const { return outcome.isFinished(); }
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

// The text of the notice that some reports went on in further sheets, naming them, or an
// empty text.
QString ContinuationSheetsMessage(const ExportResult& result);
