#include "countchecks.h"

#include "checknames.h"
#include "connection.h"
#include "progress.h"
#include "spanprogress.h"
#include "sqlstatement.h"
#include "statement.h"
#include "taskthread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

// The checks in the order they are taken up, slowest first (the two that group the bill items
// by name take most of the time), so that the two threads end close together.
constexpr std::array<int, 7> CountOrder = {2, 1, 0, 5, 3, 4, 6};

// The bar of the checks: each check a step of CheckStep; within the steps it moves by the
// queries' looks at the progress (every LookSteps engine steps, on either thread), against
// about one look per ItemsPerLook bill item rows over all seven checks (about
// 31 000 looks for 183 000 rows on the 20-bidder benchmark tender).
constexpr qint64 CheckStep = 100;
constexpr int LookSteps = 1000;
constexpr qint64 ItemsPerLook = 6;

// The shared state of one count.
struct Counting {
    QString checkDatabase;
    std::atomic_int next{0};
    std::atomic_int done{0};      // checks counted so far, by either thread
    std::atomic<qint64> looks{0}; // the queries' looks at the progress, by either thread
    qint64 expectedLooks = 1;
    std::atomic_bool stop{false};
    std::array<std::atomic<qint64>, 7> counts{};
    std::mutex errorMutex;
    QString error;

    void fail(const QString& message) {
        const std::lock_guard lock(errorMutex);
        if (error.isEmpty())
            error = message;
        stop.store(true);
    }
};

// What a query's connection asks every few thousand steps: false interrupts the query.
using Interrupt = std::function<bool()>;

bool notStopped(Counting& counting) {
    counting.looks.fetch_add(1, std::memory_order_relaxed);
    return !counting.stop.load(std::memory_order_relaxed);
}

// The calling thread's watch: its Progress shows the checks counted and how far the queries
// have come, is pumped and asked, and a stop raises the flag that the other thread's queries
// look at.
struct Watch {
    Progress& progress;
    Counting& counting;
    qint64 shown = 0;
    // When the count of checks done last changed: the checks done then and the looks so far.
    qint64 doneBefore = -1;
    qint64 looksBefore = 0;
    qint64 looksLeft = 1;

    void look() {
        const qint64 all = qint64(CountOrder.size()) * CheckStep;
        const qint64 done = counting.done.load() * CheckStep;
        const qint64 looks = counting.looks.load(std::memory_order_relaxed);
        // The checks still running move the bar from where the counted ones left it, against
        // the looks still expected (a tenth of all, at least, once the guess is used up).
        if (done != doneBefore) {
            doneBefore = done;
            looksBefore = looks;
            looksLeft = std::max(counting.expectedLooks - looks, counting.expectedLooks / 10);
        }
        const qint64 running = done + EstimatedPosition(looks - looksBefore, looksLeft, all - done);
        // Never backwards, and full only when every check is counted.
        shown = std::max({shown, done, done == all ? all : std::min(running, all - 1)});
        progress.setPosition(shown);
        progress.pump();
        if (!progress.running())
            counting.stop.store(true);
    }
    bool keepRunning() {
        look();
        return notStopped(counting);
    }
};

// Takes checks from the shared list until none is left, each counted on a connection of this
// thread's own.
void countSome(Counting& counting, Interrupt interrupt) {
    Connection connection;
    if (!connection.open(counting.checkDatabase)) {
        counting.fail(connection.lastError());
        return;
    }
    connection.watch(LookSteps, std::move(interrupt));
    for (int i = counting.next++; i < static_cast<int>(CountOrder.size()); i = counting.next++) {
        if (counting.stop.load())
            return;
        const int k = CountOrder[i];
        SqlStatement count(connection, CountQuery + CheckNames::CheckQueries[k]);
        const bool counted = count.next();
        if (counted) {
            counting.counts[k] = count.columnInt64(0);
            ++counting.done;
        }
        if (!count.isValid() || count.failed()) {
            // An interruption by a stop is no failure of the database.
            if (!counting.stop.load())
                counting.fail(count.lastError());
            return;
        }
    }
}

} // namespace

bool StoreCheckCounts(const QString& checkDatabase, const std::array<qint64, 7>& counts,
                      QString& error) {
    Connection connection;
    bool written = connection.open(checkDatabase) && connection.beginTransaction();
    for (int k = 1; written && k <= 7; ++k)
        written = connection.execute(Statement{
            QStringLiteral("update 目录表 set 错误数量=? where ID=?"),
            {SqlValue::bare(QString::number(counts[k - 1])), SqlValue::bare(QString::number(k))}});
    written = written && connection.commitTransaction();
    if (!written) {
        error = connection.lastError();
        if (connection.inTransaction())
            connection.rollbackTransaction();
    }
    connection.close();
    return written;
}

namespace {

// About how many bill item rows the checks go through.
qint64 billItemRows(const QString& checkDatabase) {
    Connection connection;
    if (!connection.open(checkDatabase))
        return 0;
    SqlStatement query(connection, QStringLiteral("select max(rowid) from 清单计价表"));
    return query.next() ? query.columnInt64(0) : 0;
}

} // namespace

CheckCountResult CountChecks(const QString& checkDatabase, Progress& progress) {
    Counting counting;
    counting.checkDatabase = checkDatabase;
    counting.expectedLooks = std::max<qint64>(1, billItemRows(checkDatabase) / ItemsPerLook);

    // A second thread when one can be had; this thread counts too, then waits for it.
    std::optional<TaskThread> thread;
    std::future<void> helper;
    try {
        thread.emplace();
        helper = thread->start<void>(
            [&counting] { countSome(counting, [&counting] { return notStopped(counting); }); });
    } catch (const std::system_error&) {
    }
    progress.setMaximum(static_cast<qint64>(CountOrder.size()) * CheckStep);
    progress.setPosition(0);
    Watch watch{progress, counting};
    countSome(counting, [&watch] { return watch.keepRunning(); });
    if (helper.valid()) {
        while (helper.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout)
            watch.look();
    }
    watch.look();

    CheckCountResult result;
    if (!progress.running()) {
        result.outcome = CheckCountResult::Outcome::Stopped;
        return result;
    }
    if (!counting.error.isEmpty()) {
        result.outcome = CheckCountResult::Outcome::Failed;
        result.error = counting.error;
        return result;
    }
    for (int k = 0; k < 7; ++k)
        result.counts[k] = counting.counts[k].load();
    if (!StoreCheckCounts(checkDatabase, result.counts, result.error))
        result.outcome = CheckCountResult::Outcome::Failed;
    return result;
}
