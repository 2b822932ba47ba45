#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class Connection;
class Progress;
class SqlStatement;

// Texts kept once each and named by a dense number (0, 1, ...), in the order first seen. The
// analyses compare numbers instead of texts; a lookup of text already kept allocates nothing.
class TextPool {
public:
    int intern(std::string_view text);
    // -1 when the text was never kept.
    int find(std::string_view text) const;
    const std::string& text(int id) const { return m_texts[static_cast<std::size_t>(id)]; }
    QString qtext(int id) const { return QString::fromStdString(text(id)); }
    int size() const { return static_cast<int>(m_texts.size()); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::vector<std::string> m_texts;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_ids;
};

// A set of texts (numbers of a TextPool), compared as a set. One text, the common case, is held
// as its number; a set of several is kept once in a TextSets and held by its place there, so
// that two equal sets are one value.
class TextSet {
public:
    TextSet() = default;
    explicit TextSet(int text) : m_id(text) {}
    bool operator==(const TextSet& other) const = default;

private:
    friend class TextSets;
    int m_id = -1; // a text (>= 0), none (-1), or the set -2 - m_id of a TextSets
};

// The sets of several texts met, each kept once.
class TextSets {
public:
    // The set of texts (ascending, each once).
    TextSet of(const std::vector<int>& texts);
    // The texts of a set in ascending order.
    std::vector<int> texts(TextSet set) const;

private:
    std::vector<int> m_texts;              // the sets' texts one after another
    std::vector<std::uint32_t> m_starts;   // where each set starts, and the end
    std::map<std::vector<int>, int> m_ids; // a set's texts -> its place
};

// A bill item (a row of the view 计价清单项目: no coefficient items, no unpriced materials) or
// a measure (a row of 措施费表), NULL numbers read as 0.
struct BidRow {
    int bid = 0;         // BidData::bids
    int unit = 0;        // BidData::units
    int code = 0;        // BidData::codes (项目编码)
    int name = 0;        // BidData::texts (项目名称, NULL as '')
    int measureUnit = 0; // BidData::texts (计量单位, NULL as '')
    double quantity = 0;
    double price = 0;
    double total = 0;
};

// A row of 专业工程列表: a unit project a bid names, with its decimals and fee rate.
struct UnitProjectRow {
    int bid = 0;
    int unit = 0;
    int totalDecimals = 2; // 合价小数保留位, 2 when missing or not a number
    int priceDecimals = 2; // 单价小数保留位, likewise
    std::string feeRate;   // 规费费率 trimmed, NULL as ''
};

// A row of 总价汇总表: the 分部分项清单合计 of one 专业工程 of a bid.
struct TotalRow {
    int bid = 0;
    int unit = 0; // BidData::units (专业工程, NULL as '')
    double itemsTotal = 0;
};

// What the analyses read from a CheckDatabase, in import order.
struct BidData {
    TextPool bids;  // BidFile names, in the order the BidFiles were first imported
    TextPool units; // unit project names
    TextPool codes; // 项目编码
    TextPool texts; // 项目名称 and 计量单位
    // The sets of several 项目名称 or 计量单位 a bid gives one key (GroupBillItems adds them:
    // kept beside the pools, they grow while the data is otherwise read only).
    mutable TextSets textSets;
    std::vector<BidRow> items; // none when LoadBidData hands them to a sink
    std::vector<BidRow> measures;
    // The bid and unit project of the items of each 文件名称 as they were read (kept or not).
    std::vector<std::pair<int, int>> itemUnits;
    std::vector<UnitProjectRow> unitProjects; // in import order; add with addUnitProject()
    std::vector<TotalRow> totals;

    int bidCount() const { return bids.size(); }
    // Keeps the first 专业工程列表 row of a unit project: false when the bid's unit project
    // has one already.
    bool addUnitProject(const UnitProjectRow& row);
    // The 专业工程列表 row of a bid's unit project, or nullptr.
    const UnitProjectRow* unitProject(int bid, int unit) const;
    // has[bid][unit]: the bid names the unit project in 专业工程列表 or has items in it (in
    // items or itemUnits).
    std::vector<std::vector<char>> unitsOfBids() const;

private:
    static std::uint64_t unitProjectKey(int bid, int unit) {
        return (std::uint64_t(std::uint32_t(bid)) << 32) | std::uint32_t(unit);
    }
    std::unordered_map<std::uint64_t, std::size_t> m_unitProjectIndex; // into unitProjects
};

// Where the 说明 of the bids' bill items go when they are read with the items (the analyses
// against the reference compare them): each as FoldedText gives it, kept in pool, its number
// appended to ids, one per BidData::items row in its order.
struct ItemDescriptions {
    TextPool& pool;
    std::vector<int>& ids;
};

// The text as the analyses compare descriptions: full-width forms folded to half-width, without
// the blanks around it, in UTF-8.
std::string FoldedText(const QString& text);

// Reads the analyses' data from an open CheckDatabase in one pass over each table; with
// descriptions, the items' 说明 too. progress is pumped and asked every few thousand rows;
// returns false on a stop (error empty) or a failure (error set).
// With itemSink, each bill item is handed to it as it is read, in import order, instead of
// being kept in data.items.
bool LoadBidData(Connection& db, BidData& data, Progress& progress, QString& error,
                 const ItemDescriptions* descriptions = nullptr,
                 const std::function<void(const BidRow&)>& itemSink = {});

// Runs sql to its end on db, calling row() for each row and pumping and asking progress every
// few thousand rows: false on a stop (error empty) or a failure (error set; an interruption
// for a stop is no failure).
bool ReadQueryRows(Connection& db, const QString& sql, Progress& progress, QString& error,
                   const std::function<void(const SqlStatement&)>& row);
