/*
 * Runs an export of the report tabs. It picks .xls or .xlsx by the target's ending, reads the
 * template and lays the tabs out as a ReportWorkbook. The matching writer then writes that
 * workbook to a SafeFile temporary path, which is committed over the target only after a complete
 * write. The writer reports (sheet, row) through a callback that maps sheets back to tabs for the
 * status text and returns whether progress is still running.
 */
#include "exportreports.h"

#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "reportworkbook.h"
#include "safefile.h"
#include "workbooktemplate.h"
#include "xlsworkbookwriter.h"
#include "xlsxworkbookwriter.h"

namespace {

// Data rows per sheet under the title row: a BIFF8 sheet has 65 536 rows, an .xlsx sheet
// 1 048 576.
constexpr int XlsDataRows = 65535;
constexpr int XlsxDataRows = 1048575;

const QString ErrorTitle = QStringLiteral("错误提示：");
const QString NoticeTitle = QStringLiteral("提示");

// Every failure carries the question icon and the error title.
ExportResult failure(ExportResult::Failure failure, const QString& message) {
    ExportResult result;
    result.outcome = Outcome::failed(PromptIcon::Question, ErrorTitle, message);
    result.failure = failure;
    return result;
}

// The two colouring steps of the export, as the browser's colouring pass names them. The
// rows' colours are already in the grids; the steps only tell how far the export is.
void announceColouring(const ReportBook& book, Progress& progress) {
    // Steps tabs+1 and tabs+2 follow the tabs' save steps, and maximum equals position so the bar
    // shows full. Example: 11 tabs give "12/13" and "13/13".
    const int tabs = book.tabCount();
    const auto announce = [&](const QString& what, int step, const ReportGrid& grid) {
        progress.setStatus(what + QStringLiteral("  %1/%2").arg(step).arg(tabs + 2));
        progress.setMaximum(grid.dataRowCount() + 1);
        progress.setPosition(grid.dataRowCount() + 1);
        progress.pump();
    };
    // These steps are announced only when tab 1 holds the unit price report; the second also needs
    // tab 2 to carry ReportLayout::caption(3).
    if (tabs < 2 || book.caption(1) != ReportLayout::unitPriceCaption())
        return;
    announce(QStringLiteral("正在着色分组综合单价不一致表"), tabs + 1, book.grid(1));
    if (tabs > 2 && book.caption(2) == ReportLayout::caption(3))
        announce(QStringLiteral("正在着色分主材设备检查表"), tabs + 2, book.grid(2));
}

} // namespace

ExportResult ExportReports(const ReportBook& book, const QString& target,
                           const QString& templatePath, Progress& progress) {
    using Failure = ExportResult::Failure;
    // The comparison ignores case, so "A.XLS" counts as .xls.
    const bool xls = target.right(4).toLower() == QStringLiteral(".xls");
    const bool xlsx = target.right(5).toLower() == QStringLiteral(".xlsx");
    if (!xls && !xlsx)
        return failure(Failure::BadExtension, QStringLiteral("文件后缀名必须为‘.xls’"));

    // The template is read before the target is touched, so a bad template leaves any existing
    // file alone.
    const WorkbookTemplate workbookTemplate = ReadWorkbookTemplate(templatePath);
    if (!workbookTemplate.valid())
        return failure(Failure::CopyFailed,
                       QStringLiteral("复制文件失败\n") + workbookTemplate.error);
    const ReportWorkbook workbook(book, workbookTemplate, xls ? XlsDataRows : XlsxDataRows);
    if (!workbook.error().isEmpty())
        return failure(Failure::CopyFailed, QStringLiteral("复制文件失败\n") + templatePath +
                                                QStringLiteral("：") + workbook.error());

    const int tabs = book.tabCount();
    progress.setMaximum(tabs);
    progress.setPosition(0);
    const int sheets = static_cast<int>(workbook.content().sheets.size());
    // Only row 0 of a sheet that begins a tab moves the bar and status, so continuation sheets
    // keep their tab's text. A sheet index equal to the sheet count announces the colouring steps.
    const WriteProgress step = [&](int sheet, int row) {
        if (sheet >= 0 && sheet < sheets && row == 0 && workbook.beginsTab(sheet)) {
            const int tab = workbook.tabOfSheet(sheet);
            progress.setPosition(tab);
            progress.setStatus(QStringLiteral("正在保存‘%1’ %2/%3")
                                   .arg(book.caption(tab))
                                   .arg(tab + 1)
                                   .arg(tabs + 2));
        } else if (sheet == sheets) {
            progress.setPosition(tabs);
            announceColouring(book, progress);
        }
        progress.pump();
        return progress.running();
    };

    // The workbook goes to a temporary file of its own beside the target and replaces it in one
    // step when complete; until then an existing file is left as it was.
    SafeFile file(target);
    if (!file.open())
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + file.errorText());
    const WorkbookWriteResult written =
        xls ? WriteXlsWorkbook(workbook.content(), file.temporaryPath(), step)
            : WriteXlsxWorkbook(workbook.content(), file.temporaryPath(), step);
    // The temporary file is discarded, and a stop returns the stopped outcome with no message.
    if (!written.written()) {
        file.discard();
        progress.setPosition(0);
        if (written.stopped)
            return {Outcome::stopped(), Failure::None, {}};
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + written.error);
    }
    if (!file.commit()) {
        progress.setPosition(0);
        return failure(Failure::WriteFailed,
                       QStringLiteral("无法写入文件：") + target + u'\n' + file.errorText());
    }
    // The bar is reset to 0 on every return once writing has begun.
    progress.setPosition(0);
    ExportResult result;
    result.continuationSheets = workbook.continuationSheets();
    if (const QString notice = ContinuationSheetsMessage(result); !notice.isEmpty())
        result.outcome.notify(PromptIcon::Information, NoticeTitle, notice);
    return result;
}

// Example: sheets "A(2)" and "B(2)" are joined as ‘A(2)’、‘B(2)’.
QString ContinuationSheetsMessage(const ExportResult& result) {
    if (result.continuationSheets.isEmpty())
        return {};
    return QStringLiteral("报表行数超过一个工作表能容纳的行数，超出的行接续写在工作表%1中。")
        .arg(u'‘' + result.continuationSheets.join(QStringLiteral("’、‘")) + u'’');
}
