// veredo-cli report: a CheckDatabase (or a saved report) loaded into the report tabs as the
// report browser loads it, then listed, written as CSV files or saved as a report database.

#include "commands.h"

#include "appstate.h"
#include "argumentreader.h"
#include "exportreports.h"
#include "loadcheckdatabase.h"
#include "programfolder.h"
#include "programversion.h"
#include "reportbook.h"
#include "reportcsv.h"
#include "reportlayout.h"
#include "reviewreport.h"
#include "savereports.h"
#include "settingsfile.h"
#include "stderrprogress.h"

#include <QDate>
#include <QFileInfo>

#include <optional>

namespace {

// Supplies the name, the short usage and the full help text used by UsageError and PrintHelp for
// this command.
const CommandText Report{
    QStringLiteral("report"),
    QStringLiteral("veredo-cli report DB.mdb [--tolerance T] [--tabs DIR] [--xls FILE] "
                   "[--save FILE.mdb] [--pdf FILE] [--odt FILE] [--reviewer NAME]"),
    QStringLiteral(
        "用法：veredo-cli report DB.mdb [--tolerance T] [--tabs DIR] [--xls FILE] "
        "[--save FILE.mdb]\n"
        "                        [--pdf FILE] [--odt FILE] [--reviewer NAME]\n"
        "  像报表浏览器一样把检查数据库（或保存的报表）读入各报表页：综合单价报表按单价允许偏差\n"
        "  筛选，各组着色；保存的报表按原样显示。\n"
        "  不加 --tabs、--xls、--save 时每页输出一行：页号、标题、数据行数，以制表符分隔。\n"
        "\n"
        "  --tolerance T     单价允许偏差，单位元（默认取程序旁 data/设置.ini 中的值）\n"
        "  --tabs DIR        每页写一个 UTF-8 CSV 文件到 DIR（1-目录.csv ……）\n"
        "  --xls FILE        把各页导出为工作簿（FILE.xls 或 FILE.xlsx）\n"
        "  --save FILE.mdb   把各页保存为报表数据库\n"
        "  --pdf FILE        把清标报告写成 PDF 文件\n"
        "  --odt FILE        把清标报告写成 ODT 文件（可在文字处理软件中编辑）\n"
        "  --reviewer NAME   清标报告封面上的审查人\n"
        "  -h, --help        显示本说明\n"
        "  --                其后的参数都是 DB.mdb\n"
        "\n"
        "退出码：0 成功，1 文件或数据库出错，2 用法错误。\n")};

// These names are shared by the parser and ReportCommandNeedsGui, so the GUI decision made in main
// uses the same spelling the parser accepts.
const QString Tolerance = QStringLiteral("--tolerance");
const QString Tabs = QStringLiteral("--tabs");
const QString Xls = QStringLiteral("--xls");
const QString Save = QStringLiteral("--save");
const QString Pdf = QStringLiteral("--pdf");
const QString Odt = QStringLiteral("--odt");
const QString Reviewer = QStringLiteral("--reviewer");

// An empty string means that output was not requested. An unset tolerance means the value from the
// settings file is used.
struct ReportOptions {
    std::optional<float> tolerance;
    QString tabs;
    QString save;
    QString xls;
    QString pdf;
    QString odt;
    QString reviewer;
    QString database;
};

// Prefixes the command name, flushes, and returns ExitFailure.
int failure(const QString& message) {
    standardError() << QStringLiteral("veredo-cli report: ") << message << u'\n' << Qt::flush;
    return ExitFailure;
}

// Reads the arguments; returns an exit code when they are not usable or asked for the help.
std::optional<int> parse(const QStringList& arguments, ReportOptions& options) {
    // Every option listed here takes a value, paired with a short description of that value.
    ArgumentReader reader({{Tolerance, QStringLiteral("数值")},
                           {Tabs, QStringLiteral("文件夹名")},
                           {Xls, QStringLiteral("工作簿文件名")},
                           {Save, QStringLiteral("数据库文件名")},
                           {Pdf, QStringLiteral("报告文件名")},
                           {Odt, QStringLiteral("报告文件名")},
                           {Reviewer, QStringLiteral("审查人")}});
    if (!reader.read(arguments))
        return UsageError(Report, reader.error());
    if (reader.helpRequested())
        return PrintHelp(Report);
    // The tolerance is parsed only when given. When ReadTolerance yields nothing, its error text
    // becomes a usage error with exit code 2.
    if (const std::optional<QString> text = reader.value(Tolerance)) {
        QString error;
        options.tolerance = ReadTolerance(*text, &error);
        if (!options.tolerance)
            return UsageError(Report, error);
    }
    // Options that are absent become empty strings, which the command tests with isEmpty.
    options.tabs = reader.value(Tabs).value_or(QString());
    options.xls = reader.value(Xls).value_or(QString());
    options.save = reader.value(Save).value_or(QString());
    options.pdf = reader.value(Pdf).value_or(QString());
    options.odt = reader.value(Odt).value_or(QString());
    options.reviewer = reader.value(Reviewer).value_or(QString());
    // Exactly one positional argument is required. Both zero and two or more are usage errors.
    const QStringList& databases = reader.positional();
    if (databases.isEmpty())
        return UsageError(Report, QStringLiteral("缺少检查数据库文件"));
    if (databases.size() > 1)
        return UsageError(Report, QStringLiteral("只能打开一个检查数据库文件：") +
                                      databases.join(QStringLiteral(" ")));
    options.database = databases.first();
    // No exit code means the command should go on.
    return std::nullopt;
}

// One line per tab on stdout: tab number from 1, caption, data rows.
void listTabs(const ReportBook& book) {
    QTextStream& out = standardOutput();
    for (int t = 0; t < book.tabCount(); ++t)
        out << t + 1 << u'\t' << book.caption(t) << u'\t' << book.grid(t).dataRowCount() << u'\n';
    out << Qt::flush;
}

} // namespace

int runReportCommand(const QStringList& arguments) {
    ReportOptions options;
    // An exit code here is either the help exit or a usage error.
    if (const std::optional<int> exit = parse(arguments, options))
        return *exit;
    const QString& database = options.database;
    // Opening never creates a file; a missing one gets its own message before the load.
    const QFileInfo info(database);
    if (!info.exists())
        return failure(QStringLiteral("文件不存在：") + database);
    // Rejects a path that exists but is not a regular file, such as a folder.
    if (!info.isFile())
        return failure(QStringLiteral("不是文件：") + database);

    // The tolerance given on the command line overrides the loaded value for this run only. The
    // settings are only read here.
    const ProgramFolder folder = ProgramFolder::ofExecutable();
    Settings settings;
    SettingsFile::load(folder.settingsFile(), settings);
    if (options.tolerance)
        settings.priceTolerance = *options.tolerance;

    // Progress goes to stderr, which leaves stdout free for the tab listing.
    StderrProgress progress;
    progress.message(QStringLiteral("打开检查数据库：") + database);
    ReportBook book;
    // The tabs are built empty first. The load then fills them, filtering unit prices by the
    // tolerance.
    BuildReportTabs(book);
    const LoadResult loaded = LoadCheckDatabase(book, database, settings.priceTolerance, progress);
    progress.finish();
    // A failure without a reason gets a generic message, and the database path is always appended.
    if (!loaded.loaded()) {
        const QString reason = loaded.outcome.reason().text.isEmpty()
                                   ? QStringLiteral("读取检查数据库失败")
                                   : loaded.outcome.reason().text;
        return failure(reason + QStringLiteral("：") + database);
    }

    // With no output option the tabs are listed and nothing is written. --reviewer on its own
    // therefore still only lists.
    if (options.tabs.isEmpty() && options.save.isEmpty() && options.xls.isEmpty() &&
        options.pdf.isEmpty() && options.odt.isEmpty()) {
        listTabs(book);
        return ExitSuccess;
    }

    // Outputs are written in a fixed order: CSV files, workbook, report database, review report.
    // The first failure returns at once, and files already written stay in place.
    if (!options.tabs.isEmpty()) {
        progress.message(QStringLiteral("写入报表CSV文件：") + options.tabs);
        const Outcome written = WriteReportCsv(book, options.tabs);
        progress.finish();
        if (written.isFailed())
            return failure(written.reason().text);
    }

    if (!options.xls.isEmpty()) {
        progress.message(QStringLiteral("导出工作簿：") + options.xls);
        // The workbook is written from a data file in the program folder. A failed outcome carries
        // its own reason, while a result that is merely not exported gets a generic message.
        // Notices are shown only after success.
        const ExportResult exported = ExportReports(
            book, options.xls, folder.dataFile(QStringLiteral("excel01.dat")), progress);
        progress.finish();
        if (exported.outcome.isFailed())
            return failure(exported.outcome.reason().text);
        if (!exported.exported())
            return failure(QStringLiteral("导出工作簿失败：") + options.xls);
        for (const Notice& notice : exported.outcome.notices())
            progress.message(notice.text);
    }

    if (!options.save.isEmpty()) {
        progress.message(QStringLiteral("保存报表：") + options.save);
        // The checked database's path is passed along with the target. Rows the save rejected are
        // reported as a message, not as a failure.
        const SaveResult saved =
            SaveReports(book, options.save, folder.dataFile(QStringLiteral("access02.dat")),
                        progress, database);
        progress.finish();
        if (!saved.saved())
            return failure(saved.outcome.reason().text.isEmpty()
                               ? QString(QStringLiteral("保存报表失败：") + options.save)
                               : saved.outcome.reason().text);
        if (const QString rejected = RejectedRowsMessage(saved); !rejected.isEmpty())
            progress.message(rejected);
    }
    // One call writes the PDF, the ODT or both, and either name may be empty. The joined name is
    // trimmed, so with only a.pdf the message shows a.pdf without a trailing space.
    if (!options.pdf.isEmpty() || !options.odt.isEmpty()) {
        progress.message(QStringLiteral("写入清标报告：") +
                         QStringList{options.pdf, options.odt}.join(u' ').trimmed());
        ReviewReport::Options report;
        report.reviewer = options.reviewer;
        // The report is stamped with today's date and the program version.
        report.date = QDate::currentDate();
        report.programVersion = ProgramVersion::Number;
        const ReviewReport::WriteResult written =
            ReviewReport::writeReport(book, database, report, options.pdf, options.odt);
        progress.finish();
        if (written.outcome.isFailed())
            return failure(written.outcome.reason().text);
    }
    return ExitSuccess;
}

// Checks the raw arguments before any parsing, so this is true whenever --pdf or --odt appears as
// a whole argument.
bool ReportCommandNeedsGui(const QStringList& arguments) {
    return arguments.contains(Pdf) || arguments.contains(Odt);
}
