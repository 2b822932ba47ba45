#include "biddata.h"

#include "connection.h"
#include "halfwidth.h"
#include "numbertext.h"
#include "progress.h"
#include "sqlstatement.h"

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

TextSet TextSets::of(const std::vector<int>& texts) {
    if (texts.empty())
        return TextSet();
    if (texts.size() == 1)
        return TextSet(texts.front());
    if (m_starts.empty())
        m_starts.push_back(0);
    const auto [at, added] = m_ids.try_emplace(texts, int(m_starts.size()) - 1);
    if (added) {
        m_texts.insert(m_texts.end(), texts.begin(), texts.end());
        m_starts.push_back(std::uint32_t(m_texts.size()));
    }
    TextSet set;
    set.m_id = -2 - at->second;
    return set;
}

std::vector<int> TextSets::texts(TextSet set) const {
    if (set.m_id >= 0)
        return {set.m_id};
    if (set.m_id == -1)
        return {};
    const auto at = std::size_t(-2 - set.m_id);
    return std::vector<int>(m_texts.begin() + m_starts[at], m_texts.begin() + m_starts[at + 1]);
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
    for (const auto& [bid, unit] : itemUnits)
        has[bid][unit] = 1;
    return has;
}

namespace {

// Rows between two looks at the progress.
constexpr int PollRows = 4096;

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

// Bill items or measures: 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价, and with
// descriptions 说明.
// The rows go to rows, or with sink to it; the items' files to data.itemUnits.
bool readRows(Connection& db, QString sql, BidData& data, std::vector<BidRow>& rows,
              const std::function<void(const BidRow&)>& sink, const ItemDescriptions* descriptions,
              Progress& progress, QString& error) {
    const bool items = &rows == &data.items;
    std::string lastFile;
    int lastBid = -1;
    int lastUnit = -1;
    return ReadQueryRows(db, sql, progress, error, [&](const SqlStatement& q) {
        const std::string_view file = q.columnView(0);
        if (lastBid < 0 || file != lastFile) {
            lastFile.assign(file);
            lastBid = data.bids.intern(bidPart(file));
            lastUnit = data.units.intern(unitPart(file));
            if (items)
                data.itemUnits.emplace_back(lastBid, lastUnit);
        }
        const BidRow row{lastBid,
                         lastUnit,
                         data.codes.intern(q.columnView(1)),
                         data.texts.intern(trimmedView(q.columnView(2))),
                         data.texts.intern(trimmedView(q.columnView(3))),
                         q.columnDouble(4),
                         q.columnDouble(5),
                         q.columnDouble(6)};
        if (sink)
            sink(row);
        else
            rows.push_back(row);
        if (descriptions)
            descriptions->ids.push_back(descriptions->pool.intern(FoldedText(q.columnText(7))));
    });
}

} // namespace

std::string FoldedText(const QString& text) {
    return HalfWidth::fold(text).trimmed().toStdString();
}

bool ReadQueryRows(Connection& db, const QString& sql, Progress& progress, QString& error,
                   const std::function<void(const SqlStatement&)>& row) {
    SqlStatement query(db, sql);
    if (!query.isValid()) {
        error = query.lastError();
        return false;
    }
    int n = 0;
    while (query.next()) {
        row(query);
        if (++n == PollRows) {
            n = 0;
            progress.pump();
            if (!progress.running())
                return false;
        }
    }
    if (query.failed()) {
        if (progress.running()) // an interruption for a stop is no failure
            error = query.lastError();
        return false;
    }
    progress.pump();
    return progress.running();
}

namespace {

// Keeps the connection looking at the progress for the time of the loading: SQLite asks every
// so many steps of a query (a query may read a whole table before its first row), and a stop
// interrupts the query.
struct ProgressWatch {
    Connection& connection;
    ProgressWatch(Connection& connection, Progress& progress) : connection(connection) {
        connection.watch(200000, [&progress] {
            progress.pump();
            return progress.running();
        });
    }
    ~ProgressWatch() { connection.watch(0, {}); }
};

} // namespace

bool LoadBidData(Connection& db, BidData& data, Progress& progress, QString& error,
                 const ItemDescriptions* descriptions,
                 const std::function<void(const BidRow&)>& itemSink) {
    error.clear();
    const ProgressWatch watch(db, progress);
    // The BidFiles in the order they were imported: each import adds a row to the project
    // summary, the unit project list and the totals; a BidFile without them is placed by the
    // first of its detail rows.
    if (!ReadQueryRows(db,
                       QStringLiteral("SELECT 文件名称 FROM 工程项目简介表 WHERE 文件名称 IS NOT "
                                      "NULL ORDER BY rowid"),
                       progress, error,
                       [&](const SqlStatement& q) { data.bids.intern(bidPart(q.columnView(0))); }))
        return false;
    if (!ReadQueryRows(
            db,
            QStringLiteral("SELECT 文件名称, 工程名称, 合价小数保留位, 单价小数保留位, 规费费率 "
                           "FROM 专业工程列表 WHERE 文件名称 IS NOT NULL ORDER BY rowid"),
            progress, error, [&](const SqlStatement& q) {
                const int bid = data.bids.intern(bidPart(q.columnView(0)));
                const int unit = data.units.intern(q.columnView(1));
                // The first row of a unit project counts.
                data.addUnitProject(UnitProjectRow{bid, unit, decimals(q.columnView(2)),
                                                   decimals(q.columnView(3)),
                                                   trimmedText(q.columnView(4)).toStdString()});
            }))
        return false;
    if (!ReadQueryRows(db,
                       QStringLiteral("SELECT 文件名称, 专业工程, 分部分项清单合计 FROM 总价汇总表 "
                                      "WHERE 文件名称 IS NOT NULL ORDER BY rowid"),
                       progress, error, [&](const SqlStatement& q) {
                           data.totals.push_back(
                               TotalRow{data.bids.intern(bidPart(q.columnView(0))),
                                        data.units.intern(q.columnView(1)), q.columnDouble(2)});
                       }))
        return false;
    // Room for every row at once (the largest rowid bounds the rows): growing by steps would
    // copy the rows and touch fresh memory several times.
    for (auto [sql, rows] : {std::pair{"SELECT max(rowid) FROM 清单计价表", &data.items},
                             std::pair{"SELECT max(rowid) FROM 措施费表", &data.measures}}) {
        if (rows == &data.items && itemSink)
            continue;
        SqlStatement query(db, QString::fromUtf8(sql));
        if (query.next())
            rows->reserve(
                static_cast<std::size_t>(std::clamp<double>(query.columnDouble(0), 0, 1 << 24)));
    }
    if (descriptions)
        descriptions->ids.reserve(data.items.capacity());
    const QString itemColumns =
        QStringLiteral("文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价");
    if (!readRows(db,
                  QStringLiteral("SELECT ") + itemColumns +
                      (descriptions ? QStringLiteral(", 说明") : QString()) +
                      QStringLiteral(" FROM 计价清单项目 ORDER BY 行号"),
                  data, data.items, itemSink, descriptions, progress, error))
        return false;
    if (!readRows(db,
                  QStringLiteral("SELECT ") + itemColumns +
                      QStringLiteral(" FROM 措施费表 WHERE 文件名称 IS NOT NULL ORDER BY rowid"),
                  data, data.measures, {}, nullptr, progress, error))
        return false;
    // BidFiles with nothing but materials or labour lists still count as bids.
    for (const char* sql : {"SELECT 文件名称 FROM 主材表 WHERE 文件名称 IS NOT NULL "
                            "GROUP BY 文件名称 ORDER BY min(rowid)",
                            "SELECT 文件名称 FROM 工料机表 WHERE 文件名称 IS NOT NULL "
                            "GROUP BY 文件名称 ORDER BY min(rowid)"}) {
        if (!ReadQueryRows(db, QString::fromUtf8(sql), progress, error, [&](const SqlStatement& q) {
                data.bids.intern(bidPart(q.columnView(0)));
            }))
            return false;
    }
    return true;
}
