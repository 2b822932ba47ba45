// veredo-cli check: the check run without windows. Finds the BidFiles, makes the
// CheckDatabase, imports every file, runs the checks and prints the result summary.

#include "commands.h"

#include "appstate.h"
#include "checkrun.h"
#include "collectbidfiles.h"
#include "decryptor.h"
#include "numbertext.h"
#include "programfolder.h"
#include "settingsfile.h"
#include "stderrprogress.h"
#include "stderrprompter.h"

#include <optional>

namespace {

struct CheckOptions {
    std::optional<bool> labour;
    std::optional<float> tolerance;
    QString out;
    bool force = false;
    QStringList paths;
};

int usageError(const QString& message) {
    standardError() << QStringLiteral("veredo-cli check: ") << message
                    << QStringLiteral("\n用法：veredo-cli check [--labour | --no-labour] "
                                      "[--tolerance T] [--out FILE.mdb [--force]] PATH...\n")
                    << Qt::flush;
    return ExitUsage;
}

// Reads the arguments; returns an exit code when they are not usable.
std::optional<int> parse(const QStringList& arguments, CheckOptions& options) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            options.paths << argument;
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
        if ((name == u"--labour" || name == u"--no-labour") && !value) {
            options.labour = name == u"--labour";
        } else if (name == u"--force" && !value) {
            options.force = true;
        } else if (name == u"--tolerance") {
            const std::optional<QString> text = takeValue();
            if (!text)
                return usageError(QStringLiteral("--tolerance 缺少数值"));
            const double tolerance = NumberText::parsePrefix(*text);
            if (!NumberText::isDecimalLiteral(*text) || tolerance < 0 || tolerance > 1e30)
                return usageError(QStringLiteral("单价允许偏差不是有效的非负数：") + *text);
            options.tolerance = static_cast<float>(tolerance);
        } else if (name == u"--out") {
            const std::optional<QString> text = takeValue();
            if (!text || text->isEmpty())
                return usageError(QStringLiteral("--out 缺少数据库文件名"));
            options.out = *text;
        } else {
            return usageError(QStringLiteral("未知的选项：") + argument);
        }
    }
    if (options.paths.isEmpty())
        return usageError(QStringLiteral("缺少要检查的文件或文件夹"));
    return std::nullopt;
}

// Prints the run's steps on stderr as they happen.
class StderrRunEvents : public CheckRunEvents {
public:
    explicit StderrRunEvents(StderrProgress& progress) : m_progress(progress) {}

    void databaseReady(const QString& checkDatabase) override {
        m_progress.message(QStringLiteral("检查数据库：") + checkDatabase);
    }
    void importing(qsizetype index, qsizetype count, const QString& bidFile) override {
        m_progress.message(
            QStringLiteral("解密文件到数据库  %1/%2  %3").arg(index + 1).arg(count).arg(bidFile));
    }
    void imported() override {}

private:
    StderrProgress& m_progress;
};

// What the command says and returns for a run that did not finish.
int failed(const CheckRunResult& result, const QStringList& files, StderrProgress& progress) {
    using Outcome = CheckRunResult::Outcome;
    progress.finish();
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

} // namespace

int runCheckCommand(const QStringList& arguments) {
    CheckOptions options;
    if (const std::optional<int> exit = parse(arguments, options))
        return *exit;
    const CollectedBidFiles collected = CollectBidFiles(options.paths);
    if (!collected.problem.isEmpty())
        return usageError(collected.problem);

    CheckRunRequest request;
    request.bidFiles = collected.files;
    request.programFolder = ProgramFolder::ofExecutable();
    SettingsFile::load(request.programFolder.settingsFile(), request.settings);
    if (options.labour)
        request.settings.analyseLabourMaterialMachine = *options.labour;
    if (options.tolerance)
        request.settings.priceTolerance = *options.tolerance;
    request.out = options.out;
    request.replaceAnyFile = options.force;

    StderrProgress progress;
    StderrPrompter prompter(progress);
    StderrRunEvents events(progress);
    Decryptor decryptor(request.programFolder.dataFile(QStringLiteral("libdevoduv.so")));
    // The next file is read while the current one is written; lines and messages still come
    // out per file, in order, from this thread.
    const CheckRunResult result = RunCheck(request, {progress, prompter, decryptor, events});
    if (result.outcome != CheckRunResult::Outcome::Finished)
        return failed(result, request.bidFiles, progress);

    progress.finish();
    QString summary = result.summary;
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    standardOutput() << summary << u'\n' << Qt::flush;
    // The summary counts what could be read; a bid read only in part is not a clean result.
    for (const QString& file : result.incompleteFiles)
        progress.message(QStringLiteral("导入不完整：") + file);
    return result.incompleteFiles.isEmpty() ? ExitSuccess : ExitFailure;
}
