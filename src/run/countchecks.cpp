#include "countchecks.h"

#include "checknames.h"
#include "connection.h"
#include "progress.h"
#include "sqlstatement.h"
#include "statement.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>

namespace {

// The checks in the order they are taken up, slowest first (the two that group the bill items
// by name take most of the time), so that the two threads end close together.
constexpr std::array<int, 7> CountOrder = {2, 1, 0, 5, 3, 4, 6};

// The shared state of one count.
struct Counting {
    QString checkDatabase;
    std::atomic_int next{0};
    std::atomic_int done{0}; // checks counted so far, by either thread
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
    return !counting.stop.load(std::memory_order_relaxed);
}

// The calling thread's watch: its Progress shows the checks counted, is pumped and asked, and a
// stop raises the flag that the other thread's queries look at.
struct Watch {
    Progress& progress;
    Counting& counting;

    void look() {
        progress.setPosition(counting.done.load());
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
    connection.watch(1000, std::move(interrupt));
    for (int i = counting.next++; i < static_cast<int>(CountOrder.size()); i = counting.next++) {
        if (counting.stop.load())
            return;
        const int k = CountOrder[i];
        SqlStatement count(connection, QStringLiteral("select count(*) as 记录数量 from ") +
                                           CheckNames::CheckQueries[k]);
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

bool writeCounts(const QString& checkDatabase, const std::array<qint64, 7>& counts,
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

} // namespace

CheckCountResult CountChecks(const QString& checkDatabase, Progress& progress) {
    Counting counting;
    counting.checkDatabase = checkDatabase;

    // A second thread when one can be had; this thread counts too, then waits for it.
    std::future<void> helper;
    try {
        helper = std::async(std::launch::async, [&counting] {
            countSome(counting, [&counting] { return notStopped(counting); });
        });
    } catch (const std::system_error&) {
    }
    progress.setMaximum(static_cast<qint64>(CountOrder.size()));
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
    if (!writeCounts(checkDatabase, result.counts, result.error))
        result.outcome = CheckCountResult::Outcome::Failed;
    return result;
}
