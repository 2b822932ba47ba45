// veredo-cli verdicts: the reviewer's verdicts on the findings of a check database, listed as
// CSV or read back from a CSV edited in a spreadsheet.

#include "commands.h"

#include "appstate.h"
#include "argumentreader.h"
#include "programfolder.h"
#include "safefile.h"
#include "settingsfile.h"
#include "verdicttransfer.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Name, synopsis and full help text, handed to UsageError and PrintHelp.
const CommandText VerdictsText{
    QStringLiteral("verdicts"),
    QStringLiteral("veredo-cli verdicts DB.mdb [--csv FILE | --import FILE]"),
    QStringLiteral(
        "用法：veredo-cli verdicts DB.mdb [--csv FILE | --import FILE]\n"
        "  列出检查数据库（或保存的报表）中每条检查结果和它的审查结论，为 UTF-8 CSV：\n"
        "  键、报表、检查结果、投标文件、单位工程、项目、审查结论、审查意见、审查人、时间。\n"
        "  审查结论为空的是未审。\n"
        "\n"
        "  --csv FILE        写到 FILE（默认写在标准输出上）\n"
        "  --import FILE     从 FILE 读入审查结论（按“键”列匹配，取“审查结论”和“审查意见”列），\n"
        "                    "
        "写入数据库并记入审查记录；匹配不上的行在标准错误上列出，不改动任何数据\n"
        "  -h, --help        显示本说明\n"
        "  --                其后的参数都是 DB.mdb\n"
        "\n"
        "审查人取程序旁 data/设置.ini 的 [审查] 审查人，未设时为系统用户名。\n"
        "退出码：0 成功，1 文件或数据库出错或有行未能导入，2 用法错误。\n")};

// Option names shared by the reader's declaration and every later lookup.
const QString Csv = QStringLiteral("--csv");
const QString Import = QStringLiteral("--import");

// Prints the message after the command prefix, flushes so it shows at once, and yields ExitFailure
// for the caller to return.
int failure(const QString& message) {
    standardError() << QStringLiteral("veredo-cli verdicts: ") << message << u'\n' << Qt::flush;
    return ExitFailure;
}

} // namespace

// Checks run in a fixed order, all usage errors before any file is touched: parse, help, exactly
// one database, at most one of the two options, then the database must be a file. --import then
// writes verdicts; otherwise the CSV goes to --csv or to stdout.
int runVerdictsCommand(const QStringList& arguments) {
    ArgumentReader reader(
        {{Csv, QStringLiteral("CSV文件名")}, {Import, QStringLiteral("CSV文件名")}});
    if (!reader.read(arguments))
        return UsageError(VerdictsText, reader.error());
    if (reader.helpRequested())
        return PrintHelp(VerdictsText);
    const QStringList& databases = reader.positional();
    if (databases.isEmpty())
        return UsageError(VerdictsText, QStringLiteral("缺少检查数据库文件"));
    if (databases.size() > 1)
        return UsageError(VerdictsText, QStringLiteral("只能打开一个检查数据库文件：") +
                                            databases.join(QStringLiteral(" ")));
    if (reader.isSet(Csv) && reader.isSet(Import))
        return UsageError(VerdictsText, QStringLiteral("--csv 和 --import 只能用一个"));
    const QString database = databases.first();
    if (!QFileInfo(database).isFile())
        return failure(QStringLiteral("文件不存在：") + database);

    if (const std::optional<QString> path = reader.value(Import)) {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("无法读取文件：") + *path);
        Settings settings;
        // Loaded only on import, where ReviewContext takes the reviewer from them; an empty
        // reviewer means the system user.
        SettingsFile::load(ProgramFolder::ofExecutable().settingsFile(), settings);
        const ImportResult imported =
            ImportVerdictsCsv(database, file.readAll(), ReviewContext(settings));
        // Rejected rows are listed before the failure check, so they appear even when the import
        // failed.
        for (const QString& line : imported.rejected)
            standardError() << line << u'\n';
        standardError() << Qt::flush;
        if (imported.outcome.isFailed())
            return failure(imported.outcome.reason().text);
        standardOutput() << QStringLiteral("导入审查结论 %1 条，未能导入 %2 行\n")
                                .arg(imported.changed)
                                .arg(imported.rejected.size())
                         << Qt::flush;
        // Any rejected row makes the exit code 1, even when other rows were imported.
        return imported.rejected.isEmpty() ? ExitSuccess : ExitFailure;
    }

    // VerdictsCsv fills csv, or fills error on failure.
    QByteArray csv;
    if (QString error; !VerdictsCsv(database, csv, error))
        return failure(error + QStringLiteral("：") + database);
    if (const std::optional<QString> path = reader.value(Csv)) {
        SafeFile file(*path);
        // A short write counts as a failure, as does a failed commit; errorText says why.
        if (!file.open() || file.device()->write(csv) != csv.size() || !file.commit())
            return failure(QStringLiteral("无法写入文件：") + *path + QStringLiteral("（") +
                           file.errorText() + QStringLiteral("）"));
        return ExitSuccess;
    }
    // Flushes the text stream so its pending output comes before the raw CSV bytes.
    standardOutput().flush();
    QFile out;
    // The bytes go to stdout unchanged through a QFile, with no text conversion.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv) != csv.size())
        return failure(QStringLiteral("无法写出"));
    return ExitSuccess;
}
