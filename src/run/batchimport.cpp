#include "batchimport.h"

#include "bidpath.h"
#include "importcontext.h"
#include "progress.h"
#include "prompter.h"

#include <QFileInfo>
#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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

// The Prompter of the preparing thread: keeps the messages for the calling thread, which shows
// them through the real Prompter when it takes the file. Reading and mapping only tell (an OK
// button, the answer unused), so answering OK here changes nothing.
class RecordingPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon icon, PromptButtons, const QString& title,
                        const QString& text) override {
        messages.append({icon, title, text});
        return PromptAnswer::Ok;
    }

    QList<RunMessage> messages;
};

// The Prompter of a database phase: passes every message on, but one behind, so that the last
// message of a phase that fails (the reason) can be taken back and returned as the failure.
class HoldingPrompter : public Prompter {
public:
    explicit HoldingPrompter(Prompter& target) : m_target(target) {}

    PromptAnswer prompt(PromptIcon icon, PromptButtons, const QString& title,
                        const QString& text) override {
        flush();
        m_held = RunMessage{icon, title, text};
        return PromptAnswer::Ok;
    }
    void flush() {
        if (m_held)
            m_target.tell(m_held->icon, m_held->title, m_held->text);
        m_held.reset();
    }
    std::optional<RunMessage> takeHeld() { return std::exchange(m_held, std::nullopt); }

private:
    Prompter& m_target;
    std::optional<RunMessage> m_held;
};

// A BidFile read and mapped, ready for its database phase.
struct PreparedFile {
    int result = 0;
    ImportContext context;
    QList<RunMessage> messages;
};

PreparedFile prepare(const QString& bidFile, const Settings& settings, Decryptor& decryptor,
                     const std::atomic_bool& stop) {
    PreparedFile prepared;
    // A pipe or a device would make the reading wait for a writer, or never end. (A missing
    // file is left to the import, which says it cannot open it.)
    if (QFileInfo::exists(bidFile) && !IsRegularFile(bidFile)) {
        prepared.messages.append(
            {PromptIcon::Error, QStringLiteral("错误提示:"), NotRegularFileMessage(bidFile)});
        return prepared;
    }
    WorkerProgress progress(stop);
    RecordingPrompter prompter;
    prepared.result =
        PrepareBidFile(bidFile, prepared.context, settings, progress, prompter, decryptor);
    if (prepared.result == 0)
        prepared.context = ImportContext();
    prepared.messages = std::move(prompter.messages);
    return prepared;
}

// A thread that prepares one file at a time, on request, until it is destroyed.
class PrepareThread {
public:
    PrepareThread() : m_thread([this] { run(); }) {}
    ~PrepareThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    PrepareThread(const PrepareThread&) = delete;
    PrepareThread& operator=(const PrepareThread&) = delete;

    std::future<PreparedFile> start(std::function<PreparedFile()> job) {
        std::packaged_task<PreparedFile()> task(std::move(job));
        std::future<PreparedFile> result = task.get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_task = std::move(task);
        }
        m_wake.notify_one();
        return result;
    }

private:
    void run() {
        for (;;) {
            std::packaged_task<PreparedFile()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_task.valid() || m_quit; });
                if (!m_task.valid())
                    return;
                task = std::move(m_task);
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::packaged_task<PreparedFile()> m_task;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace

BatchImportResult ImportBidFiles(const QStringList& bidFiles, const QString& checkDatabase,
                                 ImportEnvironment& env,
                                 const std::function<void(qsizetype)>& beforeFile) {
    // Raised by this thread when its Progress says stop or the batch ends early; the preparing
    // thread then returns at its next test point.
    std::atomic_bool stop{false};

    // The preparing work runs strictly one file after another: the next file is started only
    // after the previous one's result was taken from its future, which waits for its end. So
    // the Decryptor (loaded, used and its once-per-run message flag set by PrepareBidFile
    // only) is never used by two threads at once, and the settings are only read. The context
    // and messages are handed over through the future; this thread alone touches env.progress,
    // env.prompter and env.connection.
    //
    // Two threads take turns. This thread frees a file's statements while it writes them,
    // and the allocator keeps each thread's blocks in a pool (arena) of their own, locked for
    // every free: if the file being prepared were allocated in the same pool as the file being
    // freed (as it is when one thread, or one exited thread's successor, does all files), both
    // threads would wait on that lock for most blocks. Without threads, files are prepared on
    // this thread when they are taken.
    std::optional<PrepareThread> threads[2];
    try {
        for (std::optional<PrepareThread>& thread : threads)
            thread.emplace();
    } catch (const std::system_error&) {
        for (std::optional<PrepareThread>& thread : threads)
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
    const auto launch = [&](qsizetype i) {
        std::function<PreparedFile()> job = [&, i, old = std::move(written[i % 2])]() mutable {
            old.reset();
            return prepare(bidFiles.at(i), env.settings, env.decryptor, stop);
        };
        std::optional<PrepareThread>& thread = threads[i % 2];
        return thread ? thread->start(std::move(job))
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

    // A file that did not get through: stopped, or failed with the last message it gave (the
    // import tells why it gives up just before it returns).
    QList<qsizetype> incompleteFiles;
    const auto endAt = [&](qsizetype i, QList<RunMessage> messages) {
        BatchImportResult result;
        result.imported = i;
        result.incompleteFiles = incompleteFiles;
        if (!env.progress.running()) {
            result.outcome = BatchImportResult::Outcome::Stopped;
        } else {
            result.outcome = BatchImportResult::Outcome::Failed;
            result.failure = messages.isEmpty()
                                 ? RunMessage{PromptIcon::Error, QStringLiteral("错误提示:"),
                                              QStringLiteral("打开文件失败")}
                                 : messages.takeLast();
        }
        // Whatever the file said before it gave up is shown first.
        for (const RunMessage& message : std::as_const(messages))
            env.prompter.tell(message.icon, message.title, message.text);
        return result;
    };

    std::future<PreparedFile> next;
    if (!bidFiles.isEmpty())
        next = launch(0);
    for (qsizetype i = 0; i < bidFiles.size(); ++i) {
        PreparedFile current = take(next);
        if (!env.progress.running())
            stop.store(true);
        const bool ready = current.result == 1 && !stop.load();
        // The next file is read and mapped while this one is written; never after a failure,
        // so a file that a sequential import would not have started is not started either.
        if (ready && i + 1 < bidFiles.size())
            next = launch(i + 1);

        if (beforeFile)
            beforeFile(i);
        if (!ready)
            return endAt(i, std::move(current.messages));
        for (const RunMessage& message : std::as_const(current.messages))
            env.prompter.tell(message.icon, message.title, message.text);
        HoldingPrompter prompter(env.prompter);
        if (WritePreparedBidFile(current.context, checkDatabase, env.connection, env.progress,
                                 prompter) == 0) {
            abandon(next);
            QList<RunMessage> reason;
            if (std::optional<RunMessage> held = prompter.takeHeld())
                reason.append(*held);
            return endAt(i, std::move(reason));
        }
        prompter.flush();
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
