// veredo-cli report: a CheckDatabase (or a saved report) loaded into the report tabs as the
// report browser loads it, then listed, written as CSV files or saved as a report database.

#include "commands.h"

#include "appstate.h"
#include "exportreports.h"
#include "loadcheckdatabase.h"
#include "numbertext.h"
#include "programfolder.h"
#include "reportbook.h"
#include "reportcsv.h"
#include "reportlayout.h"
#include "savereports.h"
#include "settingsfile.h"
#include "stderrprogress.h"

#include <QFileInfo>

#include <optional>

namespace {

const char* const ReportUsage =
    "Usage: veredo-cli report DB.mdb [--tolerance T] [--tabs DIR] [--xls FILE] [--save FILE.mdb]\n"
    "  Loads a check database (or a saved report) into the report tabs as the report\n"
    "  browser does: the unit-price report is narrowed by the price tolerance and the\n"
    "  groups are coloured; a saved report is shown as stored.\n"
    "  Without --tabs, --xls or --save it prints one line per tab: number, caption, data rows.\n"
    "\n"
    "  --tolerance T    price tolerance in yuan (default: data/设置.ini beside the program)\n"
    "  --tabs DIR       writes one UTF-8 CSV file per tab into DIR (1-目录.csv ...)\n"
    "  --xls FILE       exports the tabs to a workbook (FILE.xls, or FILE.xlsx)\n"
    "  --save FILE.mdb  saves the tabs as a report database\n"
    "  --help           shows this text\n"
    "\n"
    "Exit codes: 0 success, 1 a file or the database failed, 2 usage error.\n";

struct ReportOptions {
    std::optional<float> tolerance;
    QString tabs;
    QString save;
    QString xls;
    QStringList databases;
    bool help = false;
};

int usageError(const QString& message) {
    standardError() << QStringLiteral("veredo-cli report: ") << message
                    << QStringLiteral("\n用法：veredo-cli report DB.mdb [--tolerance T] "
                                      "[--tabs DIR] [--xls FILE] [--save FILE.mdb]\n")
                    << Qt::flush;
    return ExitUsage;
}

int failure(const QString& message) {
    standardError() << QStringLiteral("veredo-cli report: ") << message << u'\n' << Qt::flush;
    return ExitFailure;
}

// Reads the arguments; returns an exit code when they are not usable.
std::optional<int> parse(const QStringList& arguments, ReportOptions& options) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            options.databases << argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const auto takeValue = [&]() -> std::optional<QString> {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments.at(++i);
            return std::nullopt;
        };
        if ((name == u"--help" || name == u"-h") && !value) {
            options.help = true;
        } else if (name == u"--tolerance") {
            const std::optional<QString> text = takeValue();
            if (!text)
                return usageError(QStringLiteral("--tolerance 缺少数值"));
            const double tolerance = NumberText::parsePrefix(*text);
            if (!NumberText::isDecimalLiteral(*text) || tolerance < 0 || tolerance > 1e30)
                return usageError(QStringLiteral("单价允许偏差不是有效的非负数：") + *text);
            options.tolerance = static_cast<float>(tolerance);
        } else if (name == u"--tabs") {
            const std::optional<QString> text = takeValue();
            if (!text || text->isEmpty())
                return usageError(QStringLiteral("--tabs 缺少文件夹名"));
            options.tabs = *text;
        } else if (name == u"--xls") {
            const std::optional<QString> text = takeValue();
            if (!text || text->isEmpty())
                return usageError(QStringLiteral("--xls 缺少工作簿文件名"));
            options.xls = *text;
        } else if (name == u"--save") {
            const std::optional<QString> text = takeValue();
            if (!text || text->isEmpty())
                return usageError(QStringLiteral("--save 缺少数据库文件名"));
            options.save = *text;
        } else {
            return usageError(QStringLiteral("未知的选项：") + argument);
        }
    }
    if (options.help)
        return std::nullopt;
    if (options.databases.isEmpty())
        return usageError(QStringLiteral("缺少检查数据库文件"));
    if (options.databases.size() > 1)
        return usageError(QStringLiteral("只能打开一个检查数据库文件：") +
                          options.databases.join(QStringLiteral(" ")));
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
    if (const std::optional<int> exit = parse(arguments, options))
        return *exit;
    if (options.help) {
        standardOutput() << QString::fromUtf8(ReportUsage) << Qt::flush;
        return ExitSuccess;
    }
    const QString& database = options.databases.first();
    // Opening never creates a file; a missing one gets its own message before the load.
    const QFileInfo info(database);
    if (!info.exists())
        return failure(QStringLiteral("文件不存在：") + database);
    if (!info.isFile())
        return failure(QStringLiteral("不是文件：") + database);

    const ProgramFolder folder = ProgramFolder::ofExecutable();
    Settings settings;
    SettingsFile::load(folder.settingsFile(), settings);
    if (options.tolerance)
        settings.priceTolerance = *options.tolerance;

    StderrProgress progress;
    progress.message(QStringLiteral("打开检查数据库：") + database);
    ReportBook book;
    BuildReportTabs(book);
    const LoadResult loaded = LoadCheckDatabase(book, database, settings.priceTolerance, progress);
    progress.finish();
    if (!loaded.loaded()) {
        const QString reason =
            loaded.message.isEmpty() ? QStringLiteral("读取检查数据库失败") : loaded.message;
        return failure(reason + QStringLiteral("：") + database);
    }

    if (options.tabs.isEmpty() && options.save.isEmpty() && options.xls.isEmpty()) {
        listTabs(book);
        return ExitSuccess;
    }

    if (!options.tabs.isEmpty()) {
        progress.message(QStringLiteral("写入报表CSV文件：") + options.tabs);
        const QString error = WriteReportCsv(book, options.tabs);
        progress.finish();
        if (!error.isEmpty())
            return failure(error);
    }

    if (!options.xls.isEmpty()) {
        progress.message(QStringLiteral("导出工作簿：") + options.xls);
        const ExportResult exported = ExportReports(
            book, options.xls, folder.dataFile(QStringLiteral("excel01.dat")), progress);
        progress.finish();
        if (!exported.exported())
            return failure(exported.message.isEmpty()
                               ? QString(QStringLiteral("导出工作簿失败：") + options.xls)
                               : exported.message);
        if (const QString notice = ContinuationSheetsMessage(exported); !notice.isEmpty())
            progress.message(notice);
    }

    if (!options.save.isEmpty()) {
        progress.message(QStringLiteral("保存报表：") + options.save);
        const SaveResult saved = SaveReports(
            book, options.save, folder.dataFile(QStringLiteral("access02.dat")), progress);
        progress.finish();
        if (!saved.saved())
            return failure(saved.message.isEmpty()
                               ? QString(QStringLiteral("保存报表失败：") + options.save)
                               : saved.message);
        if (const QString rejected = RejectedRowsMessage(saved); !rejected.isEmpty())
            progress.message(rejected);
    }
    return ExitSuccess;
}
