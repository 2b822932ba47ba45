#include "biddata.h"

#include "numbertext.h"
#include "progress.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

int TextPool::intern(std::string_view text) {
    const auto found = m_ids.find(text);
    if (found != m_ids.end())
        return found->second;
    const int id = size();
    m_texts.emplace_back(text);
    m_ids.emplace(m_texts.back(), id);
    return id;
}

int TextPool::find(std::string_view text) const {
    const auto found = m_ids.find(text);
    return found == m_ids.end() ? -1 : found->second;
}

bool BidData::addUnitProject(const UnitProjectRow& row) {
    if (!m_unitProjectIndex.try_emplace(unitProjectKey(row.bid, row.unit), unitProjects.size())
             .second)
        return false;
    unitProjects.push_back(row);
    return true;
}

const UnitProjectRow* BidData::unitProject(int bid, int unit) const {
    const auto at = m_unitProjectIndex.find(unitProjectKey(bid, unit));
    return at == m_unitProjectIndex.end() ? nullptr : &unitProjects[at->second];
}

std::vector<std::vector<char>> BidData::unitsOfBids() const {
    std::vector<std::vector<char>> has(
        static_cast<std::size_t>(bidCount()),
        std::vector<char>(static_cast<std::size_t>(units.size()), 0));
    for (const UnitProjectRow& row : unitProjects)
        has[row.bid][row.unit] = 1;
    for (const BidRow& row : items)
        has[row.bid][row.unit] = 1;
    return has;
}

namespace {

// Rows between two looks at the progress.
constexpr int PollRows = 4096;

class Query {
public:
    Query(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool valid() const { return m_statement != nullptr; }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_statement); }
    std::string_view text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        if (!data)
            return {};
        return {data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
    }
    bool isNull(int column) const {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    double number(int column) const { return sqlite3_column_double(m_statement, column); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// The BidFile part of a 文件名称 (before the first "\") and the unit project part (after it).
std::string_view bidPart(std::string_view file) {
    const std::size_t slash = file.find('\\');
    return slash == std::string_view::npos ? file : file.substr(0, slash);
}
std::string_view unitPart(std::string_view file) {
    const std::size_t slash = file.find('\\');
    return slash == std::string_view::npos ? std::string_view{} : file.substr(slash + 1);
}

// A UTF-8 text without the blanks around it (ASCII white space, the no-break and the
// ideographic space): names and units typed with a stray blank are the same name and unit.
std::string_view trimmedView(std::string_view text) {
    const auto blankAtStart = [](std::string_view t) -> std::size_t {
        if (t.empty())
            return 0;
        const unsigned char c = static_cast<unsigned char>(t[0]);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return 1;
        if (t.starts_with("\xC2\xA0"))
            return 2;
        if (t.starts_with("\xE3\x80\x80"))
            return 3;
        return 0;
    };
    const auto blankAtEnd = [](std::string_view t) -> std::size_t {
        if (t.empty())
            return 0;
        const unsigned char c = static_cast<unsigned char>(t.back());
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return 1;
        if (t.ends_with("\xC2\xA0"))
            return 2;
        if (t.ends_with("\xE3\x80\x80"))
            return 3;
        return 0;
    };
    for (std::size_t n; (n = blankAtStart(text)) > 0;)
        text.remove_prefix(n);
    for (std::size_t n; (n = blankAtEnd(text)) > 0;)
        text.remove_suffix(n);
    return text;
}

QString trimmedText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

// 合价小数保留位 / 单价小数保留位: a whole number of decimals, 2 when missing or not a number.
int decimals(std::string_view text) {
    double value = 0;
    if (!NumberText::parseDecimalLiteral(trimmedText(text), value) || !std::isfinite(value))
        return 2;
    return static_cast<int>(std::clamp(std::llround(value), 0LL, 10LL));
}

// Steps a query to its end, calling row() for each row and looking at the progress now and
// then. False on a stop or an error (error set for the latter).
template <typename Row> bool readAll(Query& query, Progress& progress, QString& error, Row row) {
    if (!query.valid()) {
        error = query.error();
        return false;
    }
    int rc;
    int n = 0;
    while ((rc = query.step()) == SQLITE_ROW) {
        row(query);
        if (++n == PollRows) {
            n = 0;
            progress.pump();
            if (!progress.running())
                return false;
        }
    }
    if (rc != SQLITE_DONE) {
        if (progress.running()) // an interruption for a stop is no failure
            error = query.error();
        return false;
    }
    progress.pump();
    return progress.running();
}

// Bill items or measures: 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价.
bool readRows(sqlite3* db, const char* sql, BidData& data, std::vector<BidRow>& rows,
              Progress& progress, QString& error) {
    Query query(db, sql);
    std::string lastFile;
    int lastBid = -1;
    int lastUnit = -1;
    return readAll(query, progress, error, [&](const Query& q) {
        const std::string_view file = q.text(0);
        if (lastBid < 0 || file != lastFile) {
            lastFile.assign(file);
            lastBid = data.bids.intern(bidPart(file));
            lastUnit = data.units.intern(unitPart(file));
        }
        rows.push_back(BidRow{lastBid, lastUnit, data.codes.intern(q.text(1)),
                              data.texts.intern(trimmedView(q.text(2))),
                              data.texts.intern(trimmedView(q.text(3))), q.number(4), q.number(5),
                              q.number(6)});
    });
}

} // namespace

namespace {

// Asked by SQLite every so many steps of a query (a query may read a whole table before its
// first row): looks at the progress and interrupts the query on a stop.
int lookAtProgress(void* progress) {
    auto* p = static_cast<Progress*>(progress);
    p->pump();
    return p->running() ? 0 : 1;
}

// Keeps the handler for the time of the loading.
struct ProgressHandler {
    sqlite3* db;
    ProgressHandler(sqlite3* db, Progress& progress) : db(db) {
        sqlite3_progress_handler(db, 200000, lookAtProgress, &progress);
    }
    ~ProgressHandler() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
};

} // namespace

bool LoadBidData(sqlite3* db, BidData& data, Progress& progress, QString& error) {
    error.clear();
    const ProgressHandler handler(db, progress);
    // The BidFiles in the order they were imported: each import adds a row to the project
    // summary, the unit project list and the totals; a BidFile without them is placed by the
    // first of its detail rows.
    {
        Query query(db, "SELECT 文件名称 FROM 工程项目简介表 WHERE 文件名称 IS NOT NULL "
                        "ORDER BY rowid");
        if (!readAll(query, progress, error,
                     [&](const Query& q) { data.bids.intern(bidPart(q.text(0))); }))
            return false;
    }
    {
        Query query(db, "SELECT 文件名称, 工程名称, 合价小数保留位, 单价小数保留位, 规费费率 "
                        "FROM 专业工程列表 WHERE 文件名称 IS NOT NULL ORDER BY rowid");
        const bool read = readAll(query, progress, error, [&](const Query& q) {
            const int bid = data.bids.intern(bidPart(q.text(0)));
            const int unit = data.units.intern(q.text(1));
            // The first row of a unit project counts.
            data.addUnitProject(UnitProjectRow{bid, unit, decimals(q.text(2)), decimals(q.text(3)),
                                               trimmedText(q.text(4)).toStdString()});
        });
        if (!read)
            return false;
    }
    {
        Query query(db, "SELECT 文件名称, 专业工程, 分部分项清单合计 FROM 总价汇总表 "
                        "WHERE 文件名称 IS NOT NULL ORDER BY rowid");
        const bool read = readAll(query, progress, error, [&](const Query& q) {
            data.totals.push_back(TotalRow{data.bids.intern(bidPart(q.text(0))),
                                           data.units.intern(q.text(1)), q.number(2)});
        });
        if (!read)
            return false;
    }
    // Room for every row at once (the largest rowid bounds the rows): growing by steps would
    // copy the rows and touch fresh memory several times.
    for (auto [sql, rows] : {std::pair{"SELECT max(rowid) FROM 清单计价表", &data.items},
                             std::pair{"SELECT max(rowid) FROM 措施费表", &data.measures}}) {
        Query query(db, sql);
        if (query.valid() && query.step() == SQLITE_ROW)
            rows->reserve(
                static_cast<std::size_t>(std::clamp<double>(query.number(0), 0, 1 << 24)));
    }
    if (!readRows(db,
                  "SELECT 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价 "
                  "FROM 计价清单项目 ORDER BY 行号",
                  data, data.items, progress, error))
        return false;
    if (!readRows(db,
                  "SELECT 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价 "
                  "FROM 措施费表 WHERE 文件名称 IS NOT NULL ORDER BY rowid",
                  data, data.measures, progress, error))
        return false;
    // BidFiles with nothing but materials or labour lists still count as bids.
    for (const char* sql : {"SELECT 文件名称 FROM 主材表 WHERE 文件名称 IS NOT NULL "
                            "GROUP BY 文件名称 ORDER BY min(rowid)",
                            "SELECT 文件名称 FROM 工料机表 WHERE 文件名称 IS NOT NULL "
                            "GROUP BY 文件名称 ORDER BY min(rowid)"}) {
        Query query(db, sql);
        if (!readAll(query, progress, error,
                     [&](const Query& q) { data.bids.intern(bidPart(q.text(0))); }))
            return false;
    }
    return true;
}
