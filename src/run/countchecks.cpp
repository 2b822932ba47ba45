#include "countchecks.h"

#include "checknames.h"
#include "connection.h"
#include "progress.h"
#include "statement.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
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

// What SQLite asks every few thousand steps of a query: a nonzero answer interrupts it.
struct Interrupt {
    int (*callback)(void*);
    void* argument;
};

int whenStopped(void* counting) {
    return static_cast<Counting*>(counting)->stop.load(std::memory_order_relaxed) ? 1 : 0;
}

// The calling thread's watch: its Progress is pumped and asked, and a stop raises the flag
// that the other thread's queries look at.
struct Watch {
    Progress& progress;
    Counting& counting;

    void look() {
        progress.pump();
        if (!progress.running())
            counting.stop.store(true);
    }
    static int callback(void* self) {
        auto* watch = static_cast<Watch*>(self);
        watch->look();
        return whenStopped(&watch->counting);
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
    sqlite3* db = connection.handle();
    sqlite3_progress_handler(db, 1000, interrupt.callback, interrupt.argument);
    for (int i = counting.next++; i < static_cast<int>(CountOrder.size()); i = counting.next++) {
        if (counting.stop.load())
            return;
        const int k = CountOrder[i];
        const QByteArray sql =
            (QStringLiteral("select count(*) as 记录数量 from ") + CheckNames::CheckQueries[k])
                .toUtf8();
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW)
                counting.counts[k] = sqlite3_column_int64(statement, 0);
        }
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            // An interruption by a stop is no failure of the database.
            if (!counting.stop.load())
                counting.fail(error);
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
            countSome(counting, {whenStopped, &counting});
        });
    } catch (const std::system_error&) {
    }
    Watch watch{progress, counting};
    countSome(counting, {Watch::callback, &watch});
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
