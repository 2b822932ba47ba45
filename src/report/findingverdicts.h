#pragma once

#include "verdicts.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class Progress;
class ReportBook;
class ReportGrid;

// The finding tabs of a report, the stable key of each finding row, and the verdict columns and
// tallies a report shows once its database holds verdicts (see verdicts.h for the tables).
//
// How a key is built. A row of a finding tab gives five parts, read by field name from its own
// cells: the tab's caption, 检查结果 (the check or analysis label), the bid file (文件名称 up to
// its
// '\', or 投标文件; for a pair both names, in name order), the unit project (文件名称 after its
// '\', or 单位工程) and the item (项目编码; 项目名称 when the code is empty; for a material its
// name and unit folded to half-width, "name [unit]").
//
// Why it stays stable. Every part is a value the bid file itself holds, or the label of the
// check that found the row. Nothing in a key depends on the row's position (sort order, 次序,
// row numbers), on a price, count, mean or share that other bids or the settings make (多数工程量,
// 平均单价, 偏差百分比, 相同单价比例), on the tolerance or thresholds, or on which other bids
// were checked: re-running the same bids, narrowing by another tolerance, or adding a bid
// gives the same finding the same key. A pair is keyed by both names in order, so it keeps its
// key whichever bid the analysis lists first. Two rows with the same five parts (the same code
// listed twice in one unit project under one label) are one finding for the reviewer and share
// a verdict.
namespace FindingVerdicts {

// The tabs whose rows are findings, in tab order, and which catalogue row (ID) counts each label
// (label "" for every other label; ID 0 when no catalogue row counts them). Adding a finding
// tab is one entry here.
struct FindingTab {
    QString caption;
    std::vector<std::pair<QString, int>> catalogueIds;
};
const std::vector<FindingTab>& findingTabs();
const FindingTab* findingTab(const QString& caption);

// The catalogue's tally columns (6 to 9), one per verdict in Verdicts::AllVerdicts order.
constexpr int FirstTallyColumn = 6;

// Reads the keys of one finding grid's rows through the field names in its row 1.
class RowKeys {
public:
    RowKeys(const ReportGrid& grid, const QString& caption);
    // The key of a data row; an invalid key (no label) for a row that is not a finding.
    Verdicts::FindingKey key(int row) const;

private:
    const ReportGrid& m_grid;
    QString m_caption;
    int m_label = 0;
    int m_fileName = 0;
    int m_bid = 0;
    int m_secondBid = 0;
    int m_unit = 0;
    int m_code = 0;
    int m_name = 0;
    int m_material = 0;
    int m_materialUnit = 0;
};

// True for the field names of the columns shown from the verdicts: 审查结论, 审查意见 and the
// catalogue's tallies 未审, 确认, 排除, 需澄清. A saved report keeps the verdict tables instead of
// these columns; a workbook titles them by these names.
bool isVerdictField(const QString& fieldName);

// The grid column titled 审查结论 (审查意见 follows it), or 0 when the grid has none.
int verdictColumn(const ReportGrid& grid);

// Adds 审查结论 and 审查意见 right of every finding tab's named columns and fills them from the
// records by each row's key.
void AddVerdictColumns(ReportBook& book, const Verdicts::Records& records);

// True for a row whose verdict says it stands or needs asking: 确认 or 需澄清.
bool holdsRow(const ReportGrid& grid, int row);

// Writes the tallies 未审 / 确认 / 排除 / 需澄清 of the rows shown into the catalogue's columns 6
// to 9, on every row that counts findings (0 where a check shows none).
void AddVerdictTallies(ReportBook& book);

// Every finding row of the book: its key, in tab and row order (a key once).
std::vector<Verdicts::FindingKey> findingKeys(const ReportBook& book);

// Sets the verdict columns of every row of the book with this key (a verdict of 未审 clears them).
void showVerdict(ReportBook& book, const Verdicts::FindingKey& key, Verdicts::Verdict verdict,
                 const QString& note);

} // namespace FindingVerdicts
