#include "checkrun.h"

#include "batchimport.h"
#include "bidchecks.h"
#include "checkdatabasefile.h"
#include "checkdatabaselock.h"
#include "connection.h"
#include "createcheckdatabase.h"
#include "crossanalyses.h"
#include "databasefiles.h"
#include "decryptor.h"
#include "progress.h"
#include "referencefile.h"
#include "referenceschema.h"
#include "runchecks.h"
#include "spanprogress.h"

#include <QFileInfo>

namespace {

using Ending = CheckRunResult::Outcome;

const QString ErrorTitle = QStringLiteral("错误提示：");

CheckRunResult refused(Ending outcome, PromptIcon icon, const QString& text) {
    CheckRunResult result;
    result.outcome = outcome;
    result.message = Notice{icon, ErrorTitle, text};
    return result;
}

// A new file in 生成的数据库, locked. On failure the result says why.
std::optional<CheckRunResult> makeNewDatabase(const CheckRunRequest& request, QString& database,
                                              std::optional<CheckDatabaseLock>& lock) {
    NewCheckDatabase created = CreateCheckDatabase(request.programFolder);
    if (!created.outcome.isFinished()) {
        CheckRunResult failed;
        failed.outcome = Ending::DatabaseFailed;
        failed.message = created.outcome.reason();
        return failed;
    }
    database = created.path;
    // The name is new, so no other run aims at it; the lock keeps it that way.
    lock.emplace(database);
    if (lock->tryLock() != CheckDatabaseLock::Result::Locked) {
        RemoveDatabaseFiles(database);
        return refused(Ending::DatabaseFailed, PromptIcon::Question,
                       QStringLiteral("建立数据库文件失败"));
    }
    return std::nullopt;
}

// The explicit output file, replaced by a fresh copy of the template once it is locked and known
// to be no BidFile of the run and no file of another kind; the old file's space is given back
// on closing's thread while the run goes on. On failure the result says why.
std::optional<CheckRunResult> replaceOutput(const CheckRunRequest& request,
                                            std::optional<CheckDatabaseLock>& lock,
                                            ClosingFiles& closing) {
    const QString& out = request.out;
    for (const QString& bidFile : request.bidFiles)
        if (SameFile(out, bidFile))
            return refused(
                Ending::OutputIsBidFile, PromptIcon::Error,
                QStringLiteral("输出文件 %1 是要检查的标书文件，不能用作检查数据库。").arg(out));

    lock.emplace(out);
    switch (lock->tryLock()) {
    case CheckDatabaseLock::Result::Locked:
        break;
    case CheckDatabaseLock::Result::InUse:
        return refused(
            Ending::DatabaseInUse, PromptIcon::Error,
            QStringLiteral("另一个检查正在使用数据库文件 %1，请等它结束后再试。").arg(out));
    case CheckDatabaseLock::Result::Failed:
        return refused(Ending::DatabaseFailed, PromptIcon::Question,
                       QStringLiteral("建立数据库文件失败：") + out);
    }

    const QFileInfo info(out);
    if ((info.exists() || info.isSymLink()) && !request.replaceAnyFile && !IsCheckDatabase(out))
        return refused(
            Ending::OutputNotCheckDatabase, PromptIcon::Error,
            QStringLiteral("文件 %1 已经存在，但不是本软件生成的检查数据库，没有覆盖它。")
                .arg(out));
    // A journal left by an interrupted earlier run would be played back into the fresh copy and
    // damage it, so it goes with the old file.
    if (const QString stuck = RemoveDatabaseFiles(out, &closing); !stuck.isEmpty())
        return refused(Ending::DatabaseFailed, PromptIcon::Error,
                       QStringLiteral("无法替换已有的文件：") + stuck);
    if (!CopyDatabaseTemplate(request.programFolder.dataFile(QStringLiteral("access01.dat")),
                              out)) {
        RemoveDatabaseFiles(out);
        return refused(Ending::DatabaseFailed, PromptIcon::Question,
                       QStringLiteral("建立数据库文件失败：") + out);
    }
    return std::nullopt;
}

// The checks and the analyses across bids as steps of the progress bar: the seven checks
// first, then the five analyses, each of RunStep steps, within which the bar moves as they go.
constexpr qint64 CheckSteps = 7;
constexpr qint64 AnalysisSteps = 5;
constexpr qint64 RunStep = 100;

// Forwards the batch's start of each file as the run's event.
class FileEvents {
public:
    FileEvents(const CheckRunPorts& ports, const QStringList& files)
        : m_ports(ports), m_files(files) {}
    void operator()(qsizetype i) const {
        m_ports.events.importing(i, m_files.size(), m_files.at(i));
    }

private:
    const CheckRunPorts& m_ports;
    const QStringList& m_files;
};

// The request with the reference, when there is one, as the last file to import.
CheckRunRequest withReferenceLast(const CheckRunRequest& given) {
    CheckRunRequest request = given;
    if (!request.reference.isEmpty())
        request.bidFiles << request.reference;
    return request;
}

} // namespace

CheckRunResult RunCheck(const CheckRunRequest& given, const CheckRunPorts& ports) {
    const CheckRunRequest request = withReferenceLast(given);
    ports.decryptor.beginRun();

    // Step 2: the CheckDatabase, held by this run until it returns.
    ClosingFiles closing;
    std::optional<CheckDatabaseLock> lock;
    QString database = request.out;
    if (std::optional<CheckRunResult> failed = request.out.isEmpty()
                                                   ? makeNewDatabase(request, database, lock)
                                                   : replaceOutput(request, lock, closing))
        return *failed;

    CheckRunResult result;
    result.checkDatabase = database;
    ports.events.databaseReady(database);
    // Writes the imported rows to the disk while the checks and analyses run (see step 4);
    // declared first, so that it closes the file after every connection of the run.
    std::optional<DatabaseFlush> flush;
    // Counts the checks of each bid while the import goes on (see step 3).
    std::optional<BidCheckCounter> checks;
    // A run that does not finish leaves no database of its own behind: an unfinished one would
    // read as a bid without findings. An explicit output file is the caller's to keep.
    const auto unfinished = [&](Ending outcome) {
        checks.reset(); // no connection of the run reads the database any longer
        result.outcome = outcome;
        result.databaseKept = !request.out.isEmpty();
        if (!result.databaseKept)
            RemoveDatabaseFiles(database);
        return result;
    };
    if (!ports.progress.running())
        return unfinished(Ending::Stopped);

    // Step 3: every BidFile. The checks of each bid are counted on another thread as soon as its
    // rows are committed, while the next files are read and written (not the reference's: it is
    // set apart before anything counts).
    checks.emplace(database);
    const qsizetype bids = given.bidFiles.size();
    Connection connection;
    ImportEnvironment import{connection, request.settings, ports.progress, ports.decryptor};
    const BatchImportEvents batchEvents{FileEvents(ports, request.bidFiles),
                                        [&](const Notice& notice) { ports.events.notice(notice); },
                                        [&](qsizetype i, const QString& fileName) {
                                            if (i < bids)
                                                checks->add(fileName);
                                        }};
    const BatchImportResult imported =
        ImportBidFiles(request.bidFiles, database, import, batchEvents);
    for (const qsizetype i : imported.incompleteFiles)
        result.incompleteFiles << request.bidFiles.at(i);
    if (imported.outcome.isStopped())
        return unfinished(Ending::Stopped);
    if (imported.outcome.isFailed()) {
        result.failedFile = imported.imported;
        result.message = imported.outcome.reason();
        return unfinished(Ending::FileFailed);
    }
    ports.events.imported();
    flush.emplace(database);
    if (!ports.progress.running())
        return unfinished(Ending::Stopped);

    // A check or analysis that could not run must not look like a bid without findings.
    const auto checksFailed = [&](const QString& what, const QString& error) {
        result.error = error;
        result.message = Notice{PromptIcon::Question, ErrorTitle,
                                what + database + (error.isEmpty() ? QString() : u'\n' + error)};
        return unfinished(Ending::ChecksFailed);
    };

    // The reference leaves the bids' tables before anything counts them.
    if (!given.reference.isEmpty()) {
        Connection db;
        QString error;
        if (!db.open(database) ||
            !SetAsideReference(db, ReferenceFile::importedName(given.reference),
                               ReferenceFile::importedNames(given.bidFiles), error))
            return checksFailed(QStringLiteral("检查数据库无法记录招标控制价："),
                                error.isEmpty() ? db.lastError() : error);
    }

    // Step 4: the checks.
    ports.progress.setStatus(QStringLiteral("执行检查"));
    ports.progress.setMaximum((CheckSteps + AnalysisSteps) * RunStep);
    ports.progress.setPosition(0);
    SpanProgress checkProgress(ports.progress, 0, CheckSteps * RunStep);
    const CheckCountResult counted = checks->finish(checkProgress);
    ports.progress.setStatus(QString());
    switch (counted.outcome) {
    case CheckCountResult::Outcome::Counted:
        break;
    case CheckCountResult::Outcome::Stopped:
        return unfinished(Ending::Stopped);
    case CheckCountResult::Outcome::Failed:
        return checksFailed(QStringLiteral("检查数据库无法完成检查："), counted.error);
    }
    if (!ports.progress.running())
        return unfinished(Ending::Stopped);

    // Step 5: the analyses across bids, stored beside the checks' findings.
    ports.progress.setStatus(QStringLiteral("横向分析"));
    ports.progress.setPosition(CheckSteps * RunStep);
    const AnalysisThresholds thresholds{request.settings.deviationPercent,
                                        request.settings.identicalPricePercent,
                                        request.settings.collusion};
    SpanProgress analysisProgress(ports.progress, CheckSteps * RunStep, AnalysisSteps * RunStep);
    const CrossAnalysisResult analysed = RunCrossAnalyses(database, thresholds, analysisProgress);
    ports.progress.setStatus(QString());
    if (analysed.outcome.isStopped())
        return unfinished(Ending::Stopped);
    if (analysed.outcome.isFailed())
        return checksFailed(QStringLiteral("检查数据库无法完成横向分析："),
                            analysed.outcome.reason().text);

    result.outcome = Ending::Finished;
    result.databaseKept = true;
    result.counts = counted.counts;
    result.analysisCounts = analysed.counts;
    result.referenceCounts = analysed.referenceCounts;
    result.summary = CheckSummary(counted.counts) + AnalysisSummary(analysed.counts);
    if (analysed.referenceCounts)
        result.summary += ReferenceSummary(*analysed.referenceCounts);
    result.summary += TenderScreenSummary(analysed.screens);
    return result;
}
