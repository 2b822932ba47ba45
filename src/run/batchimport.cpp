#include "batchimport.h"

#include "bidpath.h"
#include "decryptor.h"
#include "freedmemory.h"
#include "importcontext.h"
#include "progress.h"
#include "taskthread.h"

#include <QFileInfo>
#include <QList>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

namespace {

// The Progress of the preparing thread: shows nothing (the calling thread owns what the user
// sees) and stops once the calling thread has raised the stop flag.
class WorkerProgress : public Progress {
public:
    explicit WorkerProgress(const std::atomic_bool& stop) : m_stop(stop) {}

    void setStatus(const QString&) override {}
    void setMaximum(qint64) override {}
    void setPosition(qint64) override {}
    void pump() override {}
    bool running() const override { return !m_stop.load(std::memory_order_relaxed); }

private:
    const std::atomic_bool& m_stop;
};

// A BidFile read and mapped, ready for its database phase.
struct PreparedFile {
    Outcome outcome;
    ImportContext context;
};

PreparedFile prepare(const QString& bidFile, const Settings& settings, Decryptor& decryptor,
                     const std::atomic_bool& stop) {
    PreparedFile prepared;
    // A pipe or a device would make the reading wait for a writer, or never end. (A missing
    // file is left to the import, which says it cannot open it.)
    if (QFileInfo::exists(bidFile) && !IsRegularFile(bidFile)) {
        prepared.outcome = Outcome::failed(PromptIcon::Error, QStringLiteral("错误提示:"),
                                           NotRegularFileMessage(bidFile));
        return prepared;
    }
    WorkerProgress progress(stop);
    prepared.outcome = PrepareBidFile(bidFile, prepared.context, settings, progress, decryptor);
    if (!prepared.outcome.isFinished())
        prepared.context = ImportContext();
    return prepared;
}

// The second file, prepared beside the first with a Decryptor of its own while the run's finds
// no library, keeps the missing-library notice only when the first file did not give it: the
// run says it once, with the first file that needs it.
void settleSideNotice(Outcome& outcome, const Decryptor& side, Decryptor& run) {
    if (!side.noticeGiven() || run.unavailableNoticeOnce())
        return;
    QList<Notice> notices = outcome.takeNotices();
    notices.removeOne(side.unavailableNotice());
    for (Notice& notice : notices)
        outcome.notify(std::move(notice));
}

} // namespace

BatchImportResult ImportBidFiles(const QStringList& bidFiles, const QString& checkDatabase,
                                 ImportEnvironment& env, const BatchImportEvents& events) {
    // Each file's tables and statements are a few large blocks, allocated and freed file after
    // file: kept by the allocator, they are reused instead of mapped afresh. Declared first, so
    // that at the end, once the threads and files are gone, what the batch freed goes back to
    // the system (the files were freed in the pools of two threads, which would otherwise keep
    // the pages, and the analyses' data would come on top of them).
    const ImportBlocks blocks;
    // Raised by this thread when its Progress says stop or the batch ends early; the preparing
    // thread then returns at its next test point.
    std::atomic_bool stop{false};

    // Each file is prepared on one of two threads, taken in turn; file i is started when file
    // i - 1 is taken to be written (and the second file at once beside the first), so at most
    // two files are prepared or held prepared while one is written. The run's Decryptor is
    // loaded by this thread before any file is prepared: loaded, it is only read, and its
    // library is entered by one thread at a time (Decryptor). When it finds no library, the
    // second file is prepared with a Decryptor of its own, so that the once-per-run notice
    // still goes with the first file that needs it (settleSideNotice). The settings are only
    // read. The context and its outcome are handed over through a future; this thread alone
    // touches env.progress, env.connection and the events. A second file started beside a
    // first that then fails is stopped and its outcome dropped: preparing reads a file and
    // writes nothing.
    //
    // Two threads take turns. This thread frees a file's statements while it writes them,
    // and the allocator keeps each thread's blocks in a pool (arena) of their own, locked for
    // every free: if the file being prepared were allocated in the same pool as the file being
    // freed (as it is when one thread, or one exited thread's successor, does all files), both
    // threads would wait on that lock for most blocks. Without threads, files are prepared on
    // this thread when they are taken.

    // The second file's Decryptor while the run's finds no library (see settleSideNotice);
    // it outlives the threads.
    std::unique_ptr<Decryptor> sideDecryptor;
    std::optional<TaskThread> threads[2];
    try {
        for (std::optional<TaskThread>& thread : threads)
            thread.emplace();
    } catch (const std::system_error&) {
        for (std::optional<TaskThread>& thread : threads)
            thread.reset();
    }
    // However this function is left (a failed file, an exception), the preparing thread stops at
    // its next test point before the threads are joined.
    struct RaiseOnExit {
        std::atomic_bool& flag;
        ~RaiseOnExit() { flag.store(true); }
    } raiseStopOnExit{stop};
    // A written file's statements are freed by the thread that allocated them, before it
    // prepares its next file: freeing tens of thousands of small blocks is work this thread,
    // the one that writes the database, does not need to wait for.
    std::shared_ptr<ImportContext> written[2];
    const auto launch = [&](qsizetype i, Decryptor& decryptor) {
        std::function<PreparedFile()> job = [&, i, decryptor = &decryptor,
                                             old = std::move(written[i % 2])]() mutable {
            old.reset();
            return prepare(bidFiles.at(i), env.settings, *decryptor, stop);
        };
        std::optional<TaskThread>& thread = threads[i % 2];
        return thread ? thread->start<PreparedFile>(std::move(job))
                      : std::async(std::launch::deferred, std::move(job));
    };
    // Waits for a prepared file while this thread's Progress keeps pumping; a stop requested
    // meanwhile reaches the preparing thread.
    const auto take = [&](std::future<PreparedFile>& future) {
        while (future.wait_for(std::chrono::milliseconds(30)) == std::future_status::timeout) {
            env.progress.pump();
            if (!env.progress.running())
                stop.store(true);
        }
        return future.get();
    };
    // Stops a file being prepared and waits for its thread (a deferred one is never run).
    const auto abandon = [&](std::future<PreparedFile>& future) {
        stop.store(true);
        if (future.valid() &&
            future.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            future.wait();
    };

    const auto tell = [&](Outcome& outcome) {
        for (const Notice& notice : outcome.takeNotices())
            if (events.notice)
                events.notice(notice);
    };
    // A file that did not get through: stopped, or failed with its reason. Whatever the file
    // said before it gave up is told first.
    QList<qsizetype> incompleteFiles;
    const auto endAt = [&](qsizetype i, Outcome outcome) {
        BatchImportResult result;
        result.imported = i;
        result.incompleteFiles = incompleteFiles;
        tell(outcome);
        if (!env.progress.running())
            result.outcome = Outcome::stopped();
        else if (outcome.isFailed())
            result.outcome = Outcome::failed(outcome.reason());
        else
            result.outcome = Outcome::failed(PromptIcon::Error, QStringLiteral("错误提示:"),
                                             QStringLiteral("打开文件失败"));
        return result;
    };

    // One connection writes every file (see ImportSession). File i's future is prepared[i % 2].
    std::optional<ImportSession> session;
    std::future<PreparedFile> prepared[2];
    if (!bidFiles.isEmpty()) {
        session.emplace(env.connection, checkDatabase);
        // The writing of the first file need not wait for the second to be read.
        const bool sideBySide = bidFiles.size() > 1 && threads[1];
        if (sideBySide && !env.decryptor.available()) {
            sideDecryptor = std::make_unique<Decryptor>(env.decryptor.libraryPath());
            sideDecryptor->beginRun();
        }
        prepared[0] = launch(0, env.decryptor);
        if (sideBySide)
            prepared[1] = launch(1, sideDecryptor ? *sideDecryptor : env.decryptor);
    }
    for (qsizetype i = 0; i < bidFiles.size(); ++i) {
        PreparedFile current = take(prepared[i % 2]);
        if (i == 1 && sideDecryptor)
            settleSideNotice(current.outcome, *sideDecryptor, env.decryptor);
        if (!env.progress.running())
            stop.store(true);
        const bool ready = current.outcome.isFinished() && !stop.load();
        // The next file is read and mapped while this one is written; never after a failure,
        // so a file that a sequential import would not have started is not started either
        // (the second file alone may have been started beside the first, see above).
        std::future<PreparedFile>& next = prepared[(i + 1) % 2];
        if (ready && i + 1 < bidFiles.size() && !next.valid())
            next = launch(i + 1, env.decryptor);

        if (events.beforeFile)
            events.beforeFile(i);
        if (!ready)
            return endAt(i, std::move(current.outcome));
        tell(current.outcome);
        Outcome write =
            WritePreparedBidFile(current.context, checkDatabase, env.connection, env.progress);
        if (!write.isFinished()) {
            abandon(next);
            return endAt(i, std::move(write));
        }
        tell(write);
        if (events.written)
            events.written(i, current.context.fileName);
        // Reported as incomplete (a file with nothing at all is reported as such instead).
        if (current.context.incomplete() && !current.context.nothingFound)
            incompleteFiles.append(i);
        written[i % 2] = std::make_shared<ImportContext>(std::move(current.context));
    }
    BatchImportResult result;
    result.imported = bidFiles.size();
    result.incompleteFiles = incompleteFiles;
    return result;
}
