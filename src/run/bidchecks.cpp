#include "bidchecks.h"

#include "checknames.h"
#include "connection.h"
#include "progress.h"
#include "sqlstatement.h"
#include "taskthread.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

// The BidFile part of 文件名称, written as the indexes 清单计价表_分组 and 主材表_分组 write it,
// so that a query asking for one part reads that part of the index only.
#define BID_PART                                                                                            \
    "(CASE WHEN instr(文件名称, '\\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\\') - 1) " \
    "ELSE coalesce(文件名称, '') END) = ?1 AND 文件名称 IS NOT NULL"

// The bill items that carry a unit price of their own (the view 计价清单项目) of one part.
#define PRICED_ITEMS                                                                                     \
    "FROM 清单计价表 WHERE " BID_PART " AND substr(coalesce(项目编码, ''), 1, 4) <> '系数项目' " \
    "AND substr(coalesce(项目编码, ''), 1, 6) <> '单列未计价材' "

// The checks' stored queries (综合单价为0查询 … 措施费为0查询) restricted to one part and
// counted: a query that lists the rows of the groups with more than one price counts the rows
// of those groups. Checks that read the same table are counted in one pass over the part's
// rows; each query gives its checks' counts as its columns, in catalogue order.
struct GroupCount {
    const char* sql;
    std::size_t firstCheck;
    int checks;
};

// Checks 1 to 3 over the bill items. The inner query groups the part's priced items by name,
// description and unit (in the order of the index 清单计价表_分组, so without a sort): each
// group's zero or missing prices (check 1), its rows with a price and its lowest and highest
// price (check 2: the rows of the groups with more than one price). Check 3 groups the rows
// with a price by name and unit and lists the groups with more than one price and more than
// one description: that is the groups of the inner groups with a price sharing name and unit,
// their lowest and highest price and description taken over those inner groups.
constexpr GroupCount BillItemCounts = {
    "SELECT coalesce(sum(zero), 0), coalesce(sum(uneven), 0), "
    "coalesce(sum(CASE WHEN low < high AND fewest < most THEN priced END), 0) FROM ("
    "SELECT sum(zero) AS zero, sum(uneven) AS uneven, sum(priced) AS priced, min(low) AS low, "
    "max(high) AS high, min(CASE WHEN priced > 0 THEN note END) AS fewest, "
    "max(CASE WHEN priced > 0 THEN note END) AS most FROM ("
    "SELECT coalesce(项目名称, '') AS name, coalesce(说明, '') AS note, "
    "coalesce(计量单位, '') AS unit, sum(单价 = 0 OR 单价 IS NULL) AS zero, "
    "count(单价) AS priced, min(单价) AS low, max(单价) AS high, "
    "CASE WHEN min(单价) < max(单价) THEN count(单价) ELSE 0 END AS uneven " PRICED_ITEMS
    "GROUP BY coalesce(项目名称, ''), coalesce(说明, ''), coalesce(计量单位, '')) "
    "GROUP BY name, unit)",
    0, 3};

// Checks 4 to 6 over the main materials: no unit, no price for a quantity, and the rows of the
// groups of name and unit with more than one price.
constexpr GroupCount MaterialCounts = {
    "SELECT coalesce(sum(unitless), 0), coalesce(sum(unpriced), 0), "
    "coalesce(sum(CASE WHEN low < high THEN priced END), 0) FROM ("
    "SELECT sum(trim(coalesce(单位键, 单位, ''), ' 　') = '') AS unitless, "
    "sum((单价 = 0 OR 单价 IS NULL) AND coalesce(数量, 0) <> 0) AS unpriced, "
    "count(单价) AS priced, min(单价) AS low, max(单价) AS high FROM 主材表 WHERE " BID_PART
    " GROUP BY coalesce(名称键, 材料名称, ''), coalesce(单位键, 单位, ''))",
    3, 3};

// Check 7 over the measures.
constexpr GroupCount MeasureCounts = {
    "SELECT count(*) FROM 措施费表 WHERE " BID_PART " AND (合价 = 0 OR 合价 IS NULL)", 6, 1};

const std::array<GroupCount, 3> GroupCounts = {BillItemCounts, MaterialCounts, MeasureCounts};

#undef PRICED_ITEMS
#undef BID_PART

// Engine steps between two looks of a count at the stop flag or the progress.
constexpr int LookSteps = 1000;

} // namespace

QString CheckGroupOf(const QString& fileName) {
    const qsizetype slash = fileName.indexOf(u'\\');
    return slash < 0 ? fileName : fileName.left(slash);
}

std::optional<std::array<qint64, 7>> CountGroupChecks(Connection& connection, const QString& group,
                                                      QString& error) {
    std::array<qint64, 7> counts{};
    for (const GroupCount& query : GroupCounts) {
        SqlStatement count(connection, QString::fromUtf8(query.sql));
        if (!count.isValid() || !count.bindText(1, group) || !count.next()) {
            error = count.lastError();
            if (error.isEmpty())
                error = connection.lastError();
            return std::nullopt;
        }
        for (int c = 0; c < query.checks; ++c)
            counts[query.firstCheck + static_cast<std::size_t>(c)] = count.columnInt64(c);
    }
    return counts;
}

// What the calling thread and the counting thread share. The parts are counted in the order
// their files were committed.
struct BidCheckCounter::Shared {
    QString checkDatabase;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QString> queue; // parts to count, each once
    bool busy = false;         // the thread counts a part taken from the queue
    bool closing = false;      // no more parts come; the thread ends when the queue is empty
    bool ended = true;         // no thread counts (none started, or it has returned)
    std::atomic_bool stop{false};
    std::map<QString, std::array<qint64, 7>> counts;
    QSet<QString> uncounted; // parts added whose rows are not all counted
    qint64 added = 0;
    qint64 done = 0;
    std::optional<TaskThread> thread;

    void run() {
        Connection connection;
        bool open = false;
        std::unique_lock lock(mutex);
        // However the thread ends, finish() stops waiting for it (the lock is held then).
        struct Ended {
            bool& flag;
            ~Ended() { flag = true; }
        } ending{ended};
        for (;;) {
            wake.wait(lock, [this] { return !queue.empty() || closing || stop.load(); });
            if (stop.load() || queue.empty())
                return;
            const QString group = queue.front();
            queue.pop_front();
            busy = true;
            lock.unlock();
            if (!open) {
                // One bid's rows at a time need a small page cache; the import's own connection
                // works beside this one.
                open = connection.open(checkDatabase) &&
                       connection.execute(QStringLiteral("PRAGMA cache_size = -4096"));
                connection.watch(LookSteps, [this] { return !stop.load(); });
            }
            QString error;
            const std::optional<std::array<qint64, 7>> counted =
                open ? CountGroupChecks(connection, group, error) : std::nullopt;
            lock.lock();
            busy = false;
            ++done;
            // A part added again meanwhile waits in the queue to be counted again: these counts
            // may miss its newest rows.
            if (counted) {
                counts[group] = *counted;
                if (std::find(queue.begin(), queue.end(), group) == queue.end())
                    uncounted.remove(group);
            }
            wake.notify_all();
            if (!open)
                return; // finish() counts what is left
        }
    }

    void end() {
        {
            const std::lock_guard lock(mutex);
            closing = true;
        }
        wake.notify_all();
        thread.reset();
    }
};

BidCheckCounter::BidCheckCounter(const QString& checkDatabase)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->checkDatabase = checkDatabase;
    try {
        m_shared->ended = false;
        m_shared->thread.emplace();
        m_shared->thread->start<void>([shared = m_shared.get()] { shared->run(); });
    } catch (const std::system_error&) {
        m_shared->ended = true;
        // Without a thread, finish() counts every part.
    }
}

BidCheckCounter::~BidCheckCounter() {
    m_shared->stop.store(true);
    m_shared->end();
}

void BidCheckCounter::add(const QString& fileName) {
    const QString group = CheckGroupOf(fileName);
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->uncounted.insert(group);
        if (std::find(m_shared->queue.begin(), m_shared->queue.end(), group) !=
            m_shared->queue.end())
            return;
        m_shared->queue.push_back(group);
        ++m_shared->added;
    }
    m_shared->wake.notify_all();
}

CheckCountResult BidCheckCounter::finish(Progress& progress) {
    Shared& shared = *m_shared;
    CheckCountResult result;
    // The bar counts the parts counted, one place after the other.
    qint64 shown = 0;
    progress.setMaximum(std::max<qint64>(shared.added, 1));
    progress.setPosition(0);
    const auto show = [&](qint64 done) {
        while (shown < done)
            progress.setPosition(++shown);
        progress.pump();
    };
    {
        std::unique_lock lock(shared.mutex);
        shared.closing = true;
        shared.wake.notify_all();
        while (!shared.ended && (shared.busy || !shared.queue.empty())) {
            const qint64 done = shared.done;
            lock.unlock();
            show(done);
            if (!progress.running()) {
                shared.stop.store(true);
                shared.wake.notify_all();
                result.outcome = CheckCountResult::Outcome::Stopped;
                return result;
            }
            lock.lock();
            shared.wake.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    shared.end();
    show(shared.done);

    Connection connection;
    const auto failed = [&result](const QString& error) {
        result.outcome = CheckCountResult::Outcome::Failed;
        result.error = error;
        return result;
    };
    if (!connection.open(shared.checkDatabase))
        return failed(connection.lastError());
    // The stored queries are what the reports list: a check whose query is missing or no longer
    // compiles fails the run, as counting it would.
    for (const QString& query : CheckNames::CheckQueries) {
        const SqlStatement check(connection, CountQuery + query);
        if (!check.isValid())
            return failed(check.lastError());
    }
    // What the thread left: counted here, looking at the progress as the queries go.
    if (!shared.uncounted.isEmpty()) {
        connection.watch(LookSteps, [&progress] {
            progress.pump();
            return progress.running();
        });
        for (const QString& group : std::as_const(shared.uncounted)) {
            QString error;
            const std::optional<std::array<qint64, 7>> counted =
                CountGroupChecks(connection, group, error);
            if (!progress.running()) {
                result.outcome = CheckCountResult::Outcome::Stopped;
                return result;
            }
            if (!counted)
                return failed(error);
            shared.counts[group] = *counted;
        }
        shared.uncounted.clear();
    }
    progress.setPosition(std::max<qint64>(shared.added, 1));
    progress.pump();
    if (!progress.running()) {
        result.outcome = CheckCountResult::Outcome::Stopped;
        return result;
    }

    for (const auto& [group, counts] : shared.counts)
        for (std::size_t k = 0; k < counts.size(); ++k)
            result.counts[k] += counts[k];
    if (!StoreCheckCounts(shared.checkDatabase, result.counts, result.error))
        result.outcome = CheckCountResult::Outcome::Failed;
    return result;
}
