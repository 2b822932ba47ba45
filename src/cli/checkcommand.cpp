// veredo-cli check: the check run without windows. Finds the BidFiles, makes the
// CheckDatabase, imports every file, runs the checks and prints the result summary, as text or
// as JSON.

#include "commands.h"

#include "appstate.h"
#include "argumentreader.h"
#include "checknames.h"
#include "checkrun.h"
#include "collectbidfiles.h"
#include "decryptor.h"
#include "programfolder.h"
#include "referencefile.h"
#include "referencenames.h"
#include "settingsfile.h"
#include "stderrprogress.h"
#include "stderrprompter.h"
#include "verdicttransfer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// UsageError prints the synopsis and PrintHelp prints the help. The help's "程序旁 data/设置.ini" must
// stay word for word, or PrintHelp cannot swap in the user's settings path.
const CommandText Check{
    QStringLiteral("check"),
    QStringLiteral(
        "veredo-cli check [--labour | --no-labour] [--tolerance T] "
        "[--out FILE.mdb [--force]] [--verdicts-from OLD.mdb] [--reference FILE] [--json] PATH..."),
    QStringLiteral(
        "用法：veredo-cli check [--labour | --no-labour] [--tolerance T] "
        "[--out FILE.mdb [--force]]\n"
        "                       [--verdicts-from OLD.mdb] [--reference FILE] [--json] PATH...\n"
        "  把投标文件导入新的检查数据库，进行检查，在标准输出上输出检查结果汇总；\n"
        "  进度和提示写在标准错误上。PATH 是文件夹（先取其中的 *.bsj，再取 *.bsl）或投标文件。\n"
        "\n"
        "  --labour          导入分析人工辅料机械（工料机表），不论设置文件怎样设\n"
        "  --no-labour       不导入分析人工辅料机械\n"
        "  --tolerance T     单价允许偏差，单位元（默认取程序旁 data/设置.ini 中的值）\n"
        "  --out FILE.mdb    检查数据库写到 FILE.mdb，无论结果都保留；已有的文件只有是\n"
        "                    本程序的检查数据库时才覆盖（默认：“生成的数据库”文件夹中的新文件，\n"
        "                    运行未完成时删除）\n"
        "  --force           --out 的文件不是检查数据库也覆盖\n"
        "  --verdicts-from OLD.mdb\n"
        "                    检查完成后沿用 OLD.mdb（以前的检查数据库或保存的报表）中的审查结论：\n"
        "                    按检查结果的键匹配，已不存在的检查结果记为“已消失”，新的检查结果\n"
        "                    为未审；汇总之后在标准错误上输出沿用的条数\n"
        "  --reference FILE  招标控制价（参照文件）：像投标文件一样导入，但不算投标文件，\n"
        "                    各家投标与它比较（它在要检查的文件夹中时也不当作投标文件）\n"
        "  --json            以 JSON 输出汇总（格式见下）\n"
        "  -h, --help        显示本说明\n"
        "  --                其后的参数都是 PATH\n"
        "\n"
        "  --json 输出一个对象：\n"
        "    \"database\"  检查数据库的路径（运行未完成且数据库已删除时为 null）\n"
        "    \"outcome\"   finished、stopped、file-failed、database-failed、database-in-use、\n"
        "                output-is-bid-file、output-not-check-database、checks-failed，\n"
        "                参数有误时为 usage-error（files 为空，退出码 2）\n"
        "    \"message\"   未完成的原因（完成时为 null）\n"
        "    \"files\"     每个投标文件一项：\"name\" 文件名，\"path\" 路径，\"outcome\"\n"
        "                （imported、incomplete、failed、stopped、not-run），\n"
        "                \"message\" 导入时的提示\n"
        "    \"checks\"    七项检查的条数，以检查查询名为键（如 \"综合单价为0查询\"）\n"
        "    \"analyses\"  五项横向分析的条数，以分析名为键（如 \"计算错误\"）；有招标控制价时\n"
        "                还有与它比较的十二项条数（如 \"漏项\"）\n"
        "    \"verdicts\"  只在加 --verdicts-from 时有：\"carried\" 沿用的、\"gone\" 已消失的\n"
        "                审查结论条数，\"new\" 新的（未审）检查结果条数\n"
        "  未完成的运行没有条数：\"checks\" 和 \"analyses\" 为 null。\n"
        "\n"
        "退出码：0 成功，1 文件或数据库出错（包括只读入一部分的投标文件），2 用法错误。\n")};

// These names serve both as the reader's OptionSpecs and in the lookups after reading; jsonAsked
// compares raw arguments with Json.
const QString Labour = QStringLiteral("--labour");
const QString NoLabour = QStringLiteral("--no-labour");
const QString Tolerance = QStringLiteral("--tolerance");
const QString Out = QStringLiteral("--out");
const QString Force = QStringLiteral("--force");
const QString Json = QStringLiteral("--json");
const QString VerdictsFrom = QStringLiteral("--verdicts-from");
const QString Reference = QStringLiteral("--reference");

// What happened to each BidFile: the file being imported and the notices raised while it was.
struct FileLog {
    // Index of the file being imported; it stays -1 until the first importing event.
    qsizetype current = -1;
    // Set once every file is imported, after which fileOutcome treats all files as reached.
    bool allImported = false;
    // Sized to the number of files before the run starts, so notice() can index it by file.
    QList<QStringList> notices;
};

// Prints the run's steps on stderr as they happen and follows them in the log.
class StderrRunEvents : public CheckRunEvents {
public:
    StderrRunEvents(StderrProgress& progress, FileLog& log) : m_progress(progress), m_log(log) {}

    void databaseReady(const QString& checkDatabase) override {
        m_progress.message(QStringLiteral("检查数据库：") + checkDatabase);
    }
    void importing(qsizetype index, qsizetype count, const QString& bidFile) override {
        m_log.current = index;
        // The index is zero-based and shown one-based: index 0 of 3 prints "1/3".
        m_progress.message(
            QStringLiteral("解密文件到数据库  %1/%2  %3").arg(index + 1).arg(count).arg(bidFile));
    }
    void imported() override { m_log.allImported = true; }
    // Printed on stderr and kept with the file being imported.
    void notice(const Notice& notice) override {
        // A notice raised outside any file's import is printed but kept with no file.
        if (m_log.current >= 0 && m_log.current < m_log.notices.size())
            m_log.notices[m_log.current] << notice.title + u' ' + notice.text;
        m_prompter.tell(notice.icon, notice.title, notice.text);
    }

private:
    StderrProgress& m_progress;
    FileLog& m_log;
    // Built from m_progress, which is declared above it and so is set first.
    StderrPrompter m_prompter{m_progress};
};

// These names are the "outcome" values the help text promises to scripts.
QString outcomeName(CheckRunResult::Outcome outcome) {
    using Outcome = CheckRunResult::Outcome;
    switch (outcome) {
    case Outcome::Finished:
        return QStringLiteral("finished");
    case Outcome::Stopped:
        return QStringLiteral("stopped");
    case Outcome::FileFailed:
        return QStringLiteral("file-failed");
    case Outcome::DatabaseFailed:
        return QStringLiteral("database-failed");
    case Outcome::DatabaseInUse:
        return QStringLiteral("database-in-use");
    case Outcome::OutputIsBidFile:
        return QStringLiteral("output-is-bid-file");
    case Outcome::OutputNotCheckDatabase:
        return QStringLiteral("output-not-check-database");
    case Outcome::ChecksFailed:
        return QStringLiteral("checks-failed");
    }
    return {};
}

QString messageOf(const CheckRunResult& result) {
    if (result.message)
        return result.message->title + u' ' + result.message->text;
    return result.error;
}

// The outcome of the BidFile at index: files before the one that failed or was being imported
// at a stop are imported (or incomplete), later ones were not run.
QString fileOutcome(const CheckRunResult& result, const FileLog& log, const QStringList& files,
                    qsizetype index) {
    using Outcome = CheckRunResult::Outcome;
    // reached is the first file not fully imported. Example with three files and FileFailed at
    // failedFile 1: file 0 is imported or incomplete, file 1 failed, file 2 not-run. For a stop
    // during file 2, files 0 and 1 are imported and file 2 stopped.
    qsizetype reached = log.allImported ? files.size() : log.current;
    if (result.outcome == Outcome::FileFailed)
        reached = result.failedFile;
    if (index < reached)
        return result.incompleteFiles.contains(files.at(index)) ? QStringLiteral("incomplete")
                                                                : QStringLiteral("imported");
    if (index == reached && result.outcome == Outcome::FileFailed)
        return QStringLiteral("failed");
    if (index == reached && result.outcome == Outcome::Stopped)
        return QStringLiteral("stopped");
    return QStringLiteral("not-run");
}

QByteArray jsonSummary(const CheckRunResult& result, const FileLog& log, const QStringList& files) {
    const bool finished = result.outcome == CheckRunResult::Outcome::Finished;
    QJsonObject summary;
    // The path is given only while the file still exists: after a finished run, or when a failed
    // run kept it.
    const bool databaseThere = !result.checkDatabase.isEmpty() && (finished || result.databaseKept);
    summary.insert(QStringLiteral("database"),
                   databaseThere ? QJsonValue(result.checkDatabase) : QJsonValue());
    summary.insert(QStringLiteral("outcome"), outcomeName(result.outcome));
    const QString message = messageOf(result);
    summary.insert(QStringLiteral("message"),
                   finished || message.isEmpty() ? QJsonValue() : QJsonValue(message));

    QJsonArray fileList;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString outcome = fileOutcome(result, log, files, i);
        // value() gives an empty list for an index past the logged files.
        QStringList notices = log.notices.value(i);
        // The file that failed also carries the run's message.
        if (outcome == u"failed" && !message.isEmpty())
            notices << message;
        fileList.append(QJsonObject{
            {QStringLiteral("name"), QFileInfo(files.at(i)).fileName()},
            {QStringLiteral("path"), files.at(i)},
            {QStringLiteral("outcome"), outcome},
            {QStringLiteral("message"), notices.join(u'\n')},
        });
    }
    summary.insert(QStringLiteral("files"), fileList);

    QJsonObject checks;
    for (std::size_t k = 0; k < result.counts.size(); ++k)
        checks.insert(CheckNames::CheckQueries[k], result.counts[k]);
    QJsonObject analyses;
    for (std::size_t k = 0; k < result.analysisCounts.size(); ++k)
        analyses.insert(CheckNames::AnalysisNames[k], result.analysisCounts[k]);
    // Counts against the reference exist only when one was given; they share the analyses object.
    if (result.referenceCounts)
        for (std::size_t k = 0; k < result.referenceCounts->size(); ++k)
            analyses.insert(ReferenceNames::AnalysisNames[k], (*result.referenceCounts)[k]);
    // Counts are built but reported as null for a run that did not finish, as the help text says.
    summary.insert(QStringLiteral("checks"), finished ? QJsonValue(checks) : QJsonValue());
    summary.insert(QStringLiteral("analyses"), finished ? QJsonValue(analyses) : QJsonValue());
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}

// What the command says on stderr and returns for a run that did not finish.
int failed(const CheckRunResult& result, const QStringList& files, StderrProgress& progress) {
    using Outcome = CheckRunResult::Outcome;
    // A checks failure names the database and the error; any other outcome prints its prompt when
    // it has one.
    if (result.outcome == Outcome::ChecksFailed)
        progress.message(QStringLiteral("检查失败：") + result.checkDatabase +
                         (result.error.isEmpty() ? QString() : u'\n' + result.error));
    else if (result.message)
        progress.message(result.message->title + u' ' + result.message->text);
    if (result.outcome == Outcome::FileFailed)
        progress.message(QStringLiteral("导入失败：") + files.value(result.failedFile));
    if (result.outcome == Outcome::OutputNotCheckDatabase)
        progress.message(QStringLiteral("确实要覆盖它，请加 --force。"));
    if (result.databaseKept)
        progress.message(QStringLiteral("检查数据库不完整：") + result.checkDatabase);
    // The two refusals of the output file are answered by changing the command.
    const bool usage = result.outcome == Outcome::OutputIsBidFile ||
                       result.outcome == Outcome::OutputNotCheckDatabase;
    return usage ? ExitUsage : ExitFailure;
}

// With --json among the options (before any "--"), a usage error is a JSON object on stdout too,
// so that a script reading the output always gets one.
bool jsonAsked(const QStringList& arguments) {
    // Only arguments before "--" count; a later "--json" is a path.
    for (const QString& argument : arguments) {
        if (argument == u"--")
            return false;
        if (argument == Json)
            return true;
    }
    return false;
}

int usageError(const QStringList& arguments, const QString& message) {
    if (jsonAsked(arguments)) {
        // Same keys as jsonSummary, so a script reads the same shape whatever the end.
        const QJsonObject summary{{QStringLiteral("database"), QJsonValue()},
                                  {QStringLiteral("outcome"), QStringLiteral("usage-error")},
                                  {QStringLiteral("message"), message},
                                  {QStringLiteral("files"), QJsonArray()},
                                  {QStringLiteral("checks"), QJsonValue()},
                                  {QStringLiteral("analyses"), QJsonValue()}};
        standardOutput() << QString::fromUtf8(
                                QJsonDocument(summary).toJson(QJsonDocument::Indented))
                         << Qt::flush;
    }
    return UsageError(Check, message);
}

} // namespace

int runCheckCommand(const QStringList& arguments) {
    ArgumentReader reader({{Labour, {}},
                           {NoLabour, {}},
                           {Tolerance, QStringLiteral("数值")},
                           {Out, QStringLiteral("数据库文件名")},
                           {Force, {}},
                           {VerdictsFrom, QStringLiteral("数据库文件名")},
                           {Reference, QStringLiteral("招标控制价文件")},
                           {Json, {}}});
    // read returns true as soon as help is asked, so "-h" with an unknown option still prints the
    // help.
    if (!reader.read(arguments))
        return usageError(arguments, reader.error());
    if (reader.helpRequested())
        return PrintHelp(Check);
    std::optional<float> tolerance;
    if (const std::optional<QString> text = reader.value(Tolerance)) {
        QString error;
        // The tolerance is checked before any file is touched.
        tolerance = ReadTolerance(*text, &error);
        if (!tolerance)
            return usageError(arguments, error);
    }
    const QString verdictsFrom = reader.value(VerdictsFrom).value_or(QString());
    // The verdicts file is checked up front, so a wrong path fails before the long run rather than
    // after it.
    if (!verdictsFrom.isEmpty() && !QFileInfo(verdictsFrom).isFile())
        return usageError(arguments, QStringLiteral("沿用审查结论的文件不存在：") + verdictsFrom);
    if (reader.positional().isEmpty())
        return usageError(arguments, QStringLiteral("缺少要检查的文件或文件夹"));
    const CollectedBidFiles collected = CollectBidFiles(reader.positional());
    if (!collected.problem.isEmpty())
        return usageError(arguments, collected.problem);

    CheckRunRequest request;
    request.reference = reader.value(Reference).value_or(QString());
    // The reference is removed from the bid files even when it lies in a folder being checked.
    request.bidFiles = ReferenceFile::withoutReference(collected.files, request.reference);
    if (!request.reference.isEmpty()) {
        if (!QFileInfo(request.reference).isFile())
            return usageError(arguments,
                              QStringLiteral("招标控制价文件不存在：") + request.reference);
        if (const QString problem = ReferenceFile::problem(request.bidFiles, request.reference);
            !problem.isEmpty())
            return usageError(arguments, problem);
        // With no reference, an empty bid list is left to CollectBidFiles' problem check.
        if (request.bidFiles.isEmpty())
            return usageError(arguments, QStringLiteral("除招标控制价外没有要检查的投标文件"));
    }
    request.programFolder = ProgramFolder::ofExecutable();
    // The settings file is read first, and the command-line options then override it: the later of
    // --labour and --no-labour wins, and --tolerance replaces the saved tolerance.
    SettingsFile::load(request.programFolder.settingsFile(), request.settings);
    if (const QString labour = reader.lastOf({Labour, NoLabour}); !labour.isEmpty())
        request.settings.analyseLabourMaterialMachine = labour == Labour;
    if (tolerance)
        request.settings.priceTolerance = *tolerance;
    request.out = reader.value(Out).value_or(QString());
    request.replaceAnyFile = reader.isSet(Force);

    FileLog log;
    // Sized before the run so each file's notices have a slot.
    log.notices.resize(request.bidFiles.size());
    StderrProgress progress;
    StderrRunEvents events(progress, log);
    Decryptor decryptor(request.programFolder.dataFile(QStringLiteral("libdevoduv.so")));
    // The next file is read while the current one is written; lines and messages still come
    // out per file, in order, from this thread.
    const CheckRunResult result = RunCheck(request, {progress, decryptor, events});
    progress.finish();
    const bool finished = result.outcome == CheckRunResult::Outcome::Finished;
    // The verdicts of the earlier database are taken over once the new one is complete.
    std::optional<CarryResult> carried;
    // Verdicts are carried forward only onto a finished database, and only when asked.
    if (finished && !verdictsFrom.isEmpty())
        carried = CarryVerdictsForward(result.checkDatabase, verdictsFrom,
                                       ReviewContext(request.settings));
    // With --json the summary goes out whatever the end, so that a script always reads one.
    if (reader.isSet(Json)) {
        QByteArray summary = jsonSummary(result, log, request.bidFiles);
        // jsonSummary gives bytes, so they are parsed back to add the verdict counts. Those counts
        // are added only when the carry itself finished.
        if (carried && carried->outcome.isFinished()) {
            QJsonObject object = QJsonDocument::fromJson(summary).object();
            object.insert(QStringLiteral("verdicts"),
                          QJsonObject{{QStringLiteral("carried"), carried->carried},
                                      {QStringLiteral("gone"), carried->gone},
                                      {QStringLiteral("new"), carried->fresh}});
            summary = QJsonDocument(object).toJson(QJsonDocument::Indented);
        }
        standardOutput() << QString::fromUtf8(summary) << Qt::flush;
    } else if (finished) {
        QString summary = result.summary;
        // The summary may hold "\r\n"; stdout gets plain "\n" line ends.
        summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        standardOutput() << summary << u'\n' << Qt::flush;
    }
    // The JSON summary is already out, so a failed run still gives scripts their object before the
    // exit code.
    if (!finished)
        return failed(result, request.bidFiles, progress);
    if (carried) {
        // A failed carry gives exit 1, even though the check run and its summary succeeded.
        if (carried->outcome.isFailed()) {
            progress.message(carried->outcome.reason().text);
            return ExitFailure;
        }
        progress.message(
            QStringLiteral("沿用审查结论 %1 条，已消失 %2 条，新的检查结果 %3 条（未审）")
                .arg(carried->carried)
                .arg(carried->gone)
                .arg(carried->fresh));
    }
    // The summary counts what could be read; a bid read only in part is not a clean result.
    for (const QString& file : result.incompleteFiles)
        progress.message(QStringLiteral("导入不完整：") + file);
    // Any incomplete file gives exit 1, as the help text states.
    return result.incompleteFiles.isEmpty() ? ExitSuccess : ExitFailure;
}
