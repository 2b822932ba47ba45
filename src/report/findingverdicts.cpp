/*
 * Reads each finding row's key from its own cells, found by field name, and uses those keys to
 * move reviewer verdicts between the verdict records and the report grids. AddVerdictColumns
 * writes the 审查结论/审查意见 pair into every tab that findingTabs lists. holdsRow, AddVerdictTallies and
 * showVerdict find that pair again through verdictColumn, so a grid without the pair shows no
 * verdict. AddVerdictTallies maps each row's label to a catalogue ID through its tab's label
 * table.
 */
#include "findingverdicts.h"

#include "cataloguerows.h"
#include "checknames.h"
#include "halfwidth.h"
#include "referencenames.h"
#include "reportbook.h"
#include "reportgrid.h"

#include <QSet>

#include <map>

namespace FindingVerdicts {

namespace {

using Verdicts::Verdict;
namespace N = CheckNames;

constexpr int VerdictWidth = 64;
constexpr int NoteWidth = 200;

// Searches columns 1 to ColumnCount-1 and returns the first with this field name; 0 means the grid
// lacks the field, and cell() reads 0 as an empty value.
int columnNamed(const ReportGrid& grid, const QString& name) {
    for (int c = 1; c < ReportGrid::ColumnCount; ++c)
        if (grid.fieldName(c) == name)
            return c;
    return 0;
}

// The last column with a field name.
int lastNamedColumn(const ReportGrid& grid) {
    // Scanning from the right keeps a gap of unnamed columns from being taken as the grid's end; 0
    // when no column is named, so new verdict columns would then start at column 1.
    for (int c = ReportGrid::ColumnCount - 1; c >= 1; --c)
        if (!grid.fieldName(c).isEmpty())
            return c;
    return 0;
}

QString cell(const ReportGrid& grid, int row, int c) {
    // Column 0 stands for a field the grid lacks, so RowKeys can read every part without checking
    // which fields exist.
    return c > 0 ? grid.text(row, c).trimmed() : QString();
}

// An exact label match returns at once, wherever it sits in the list; otherwise the ID of the
// empty-label entry is used, or 0 if there is none. On 横向对比, a label other than LabelDeviation and
// LabelFeeRate counts into row 15.
int catalogueIdOf(const FindingTab& tab, const QString& label) {
    int other = 0;
    for (const auto& [text, id] : tab.catalogueIds) {
        if (text == label)
            return id;
        if (text.isEmpty())
            other = id;
    }
    return other;
}

// The findings against the control price: each label counts into its catalogue row (19 on).
std::vector<std::pair<QString, int>> referenceCatalogueIds() {
    std::vector<std::pair<QString, int>> ids;
    // The k-th analysis name gets FirstAnalysisId + k, so the catalogue IDs follow the order of
    // AnalysisNames.
    for (int k = 0; k < ReferenceNames::AnalysisCount; ++k)
        ids.emplace_back(ReferenceNames::AnalysisNames[std::size_t(k)],
                         ReferenceNames::FirstAnalysisId + k);
    return ids;
}

} // namespace

const std::vector<FindingTab>& findingTabs() {
    // Built once on first use; findingTab returns pointers into this static vector, and they stay
    // valid for the rest of the run.
    static const std::vector<FindingTab> tabs = {
        {QStringLiteral("综合单价检查"),
         {{N::LabelZeroUnitPrice, 1}, {N::LabelByNameUnitDescription, 2}, {N::LabelByNameUnit, 3}}},
        {QStringLiteral("主材设备检查"),
         {{N::LabelEmptyUnit, 4}, {N::LabelZeroMaterialPrice, 5}, {N::LabelMaterialPrices, 6}}},
        {QStringLiteral("措施费检查"), {{QString(), 7}}},
        {QStringLiteral("计算检查"), {{QString(), 14}}},
        {QStringLiteral("横向对比"),
         {{N::LabelDeviation, 16}, {N::LabelFeeRate, 18}, {QString(), 15}}},
        {QStringLiteral("雷同分析"), {{QString(), 17}}},
        {ReferenceNames::TabCaption, referenceCatalogueIds()},
    };
    return tabs;
}

const FindingTab* findingTab(const QString& caption) {
    for (const FindingTab& tab : findingTabs())
        if (tab.caption == caption)
            return &tab;
    return nullptr;
}

RowKeys::RowKeys(const ReportGrid& grid, const QString& caption)
    : m_grid(grid), m_caption(caption) {
    // Columns are looked up once per grid, so key() does no name search per row.
    m_label = columnNamed(grid, QStringLiteral("检查结果"));
    m_fileName = columnNamed(grid, QStringLiteral("文件名称"));
    m_bid = columnNamed(grid, QStringLiteral("投标文件"));
    // The pair columns are looked for only when the grid has no single 投标文件 column.
    if (m_bid == 0) {
        m_bid = columnNamed(grid, QStringLiteral("投标文件一"));
        m_secondBid = columnNamed(grid, QStringLiteral("投标文件二"));
    }
    m_unit = columnNamed(grid, QStringLiteral("单位工程"));
    m_code = columnNamed(grid, QStringLiteral("项目编码"));
    m_name = columnNamed(grid, QStringLiteral("项目名称"));
    m_material = columnNamed(grid, QStringLiteral("材料名称"));
    m_materialUnit = columnNamed(grid, QStringLiteral("单位"));
}

Verdicts::FindingKey RowKeys::key(int row) const {
    Verdicts::FindingKey key;
    key.label = cell(m_grid, row, m_label);
    // The label is read first; a row without one returns the default key, which callers treat as
    // invalid.
    if (key.label.isEmpty())
        return {};
    key.tab = m_caption;
    if (m_fileName > 0) {
        // "bid\unit project", or the bid alone for a row that matched no unit project.
        const QString fileName = cell(m_grid, row, m_fileName);
        // Example: "A\B" gives bid "A" and unit "B"; "A" alone gives bid "A" and an empty unit,
        // which 单位工程 may fill below.
        const qsizetype slash = fileName.indexOf(u'\\');
        key.bid = slash < 0 ? fileName : fileName.left(slash);
        key.unit = slash < 0 ? QString() : fileName.mid(slash + 1);
    }
    // The bid columns are used only when 文件名称 gave no bid.
    if (key.bid.isEmpty() && m_bid > 0) {
        key.bid = cell(m_grid, row, m_bid);
        if (m_secondBid > 0) {
            QString second = cell(m_grid, row, m_secondBid);
            // The smaller name by QString comparison comes first, so the pair ("B", "A") and the
            // pair ("A", "B") both key as "A ↔ B".
            if (second < key.bid)
                std::swap(second, key.bid);
            key.bid += QStringLiteral(" ↔ ") + second;
        }
    }
    if (key.unit.isEmpty())
        key.unit = cell(m_grid, row, m_unit);
    // A grid with a 项目编码 column never uses the material columns. A material item reads as, for
    // example, "name [unit]", with both parts folded to half-width.
    if (m_code > 0) {
        key.item = cell(m_grid, row, m_code);
        if (key.item.isEmpty())
            key.item = cell(m_grid, row, m_name);
    } else if (m_material > 0) {
        key.item = HalfWidth::fold(cell(m_grid, row, m_material)) + QStringLiteral(" [") +
                   HalfWidth::fold(cell(m_grid, row, m_materialUnit)) + u']';
    }
    return key;
}

bool isVerdictField(const QString& fieldName) {
    if (fieldName == Verdicts::VerdictColumn || fieldName == Verdicts::NoteColumn)
        return true;
    for (Verdict verdict : Verdicts::AllVerdicts)
        if (fieldName == Verdicts::name(verdict))
            return true;
    return false;
}

int verdictColumn(const ReportGrid& grid) {
    const int c = columnNamed(grid, Verdicts::VerdictColumn);
    // Only counts when 审查意见 sits directly right of it inside the grid, so every caller may write
    // column c + 1 unchecked.
    return c > 0 && c + 1 < ReportGrid::ColumnCount && grid.fieldName(c + 1) == Verdicts::NoteColumn
               ? c
               : 0;
}

void AddVerdictColumns(ReportBook& book, const Verdicts::Records& records) {
    for (int t = 0; t < book.tabCount(); ++t) {
        if (!findingTab(book.caption(t)))
            continue;
        ReportGrid& grid = book.grid(t);
        // A grid that already has the pair, such as on a second call, reuses it; otherwise the
        // pair goes right after the last named column. The tab is skipped when two columns no
        // longer fit.
        int c = verdictColumn(grid);
        if (c == 0) {
            c = lastNamedColumn(grid) + 1;
            if (c + 1 >= ReportGrid::ColumnCount)
                continue;
            grid.setFieldName(c, Verdicts::VerdictColumn);
            grid.setFieldName(c + 1, Verdicts::NoteColumn);
            grid.column(c) = {VerdictWidth, ReportGrid::Kind::Text, ReportGrid::Align::Centre};
            grid.column(c + 1) = {NoteWidth, ReportGrid::Kind::Text, ReportGrid::Align::Left};
        }
        const RowKeys keys(grid, book.caption(t));
        const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
        for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
            const Verdicts::FindingKey key = keys.key(row);
            const auto found = key.isValid() ? records.find(key.text()) : records.end();
            // Every data row is rewritten. A row without a label or without a record gets both
            // cells cleared, so no earlier verdict remains in it.
            if (found == records.end()) {
                grid.clear(row, c);
                grid.clear(row, c + 1);
                continue;
            }
            grid.setText(row, c, Verdicts::text(found->second.verdict));
            grid.setText(row, c + 1, found->second.note);
        }
    }
}

bool holdsRow(const ReportGrid& grid, int row) {
    // A grid without verdict columns holds no row; text that fromText cannot read matches neither
    // verdict.
    const int c = verdictColumn(grid);
    if (c == 0)
        return false;
    const std::optional<Verdict> verdict = Verdicts::fromText(grid.text(row, c));
    return verdict == Verdict::Confirmed || verdict == Verdict::Clarify;
}

void AddVerdictTallies(ReportBook& book) {
    // Runs only when tab 0 is the catalogue, since the tallies are written into grid 0.
    if (!book.holdsReports())
        return;
    // Counts by catalogue ID, one per verdict.
    std::map<int, std::array<qint64, 4>> tallies;
    for (int t = 0; t < book.tabCount(); ++t) {
        const FindingTab* tab = findingTab(book.caption(t));
        if (!tab)
            continue;
        const ReportGrid& grid = book.grid(t);
        const int c = verdictColumn(grid);
        const RowKeys keys(grid, tab->caption);
        const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
        for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
            const Verdicts::FindingKey key = keys.key(row);
            const int id = key.isValid() ? catalogueIdOf(*tab, key.label) : 0;
            // Rows whose label maps to ID 0 belong to no catalogue row and are not counted.
            if (id == 0)
                continue;
            // A tab without verdict columns, or an unreadable verdict, counts as Unreviewed, so
            // every counted finding lands in one of the four tallies.
            const Verdict verdict =
                c > 0 ? Verdicts::fromText(grid.text(row, c)).value_or(Verdict::Unreviewed)
                      : Verdict::Unreviewed;
            ++tallies[id][static_cast<size_t>(verdict)];
        }
    }
    ReportGrid& catalogue = book.grid(0);
    for (int k = 0; k < 4; ++k) {
        const int c = FirstTallyColumn + k;
        catalogue.setFieldName(c, Verdicts::name(Verdicts::AllVerdicts[k]));
        catalogue.column(c).kind = ReportGrid::Kind::Number;
        catalogue.column(c).decimals = 0;
    }
    const int end = ReportGrid::FirstDataRow + catalogue.dataRowCount();
    for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
        const int id = CatalogueRows::id(catalogue, row);
        // Only rows that count findings get tallies; such a row with no matching findings shows 0
        // in all four columns.
        if (!CatalogueRows::countsFindings(id))
            continue;
        const auto found = tallies.find(id);
        for (int k = 0; k < 4; ++k)
            catalogue.setNumber(row, FirstTallyColumn + k,
                                found == tallies.end()
                                    ? 0.0
                                    : static_cast<double>(found->second[static_cast<size_t>(k)]));
    }
}

std::vector<Verdicts::FindingKey> findingKeys(const ReportBook& book) {
    std::vector<Verdicts::FindingKey> keys;
    QSet<QString> seen;
    for (int t = 0; t < book.tabCount(); ++t) {
        if (!findingTab(book.caption(t)))
            continue;
        const ReportGrid& grid = book.grid(t);
        const RowKeys rowKeys(grid, book.caption(t));
        const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
        for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
            Verdicts::FindingKey key = rowKeys.key(row);
            if (!key.isValid())
                continue;
            const QString text = key.text();
            // Duplicate key texts, whether within one tab or across tabs, are kept only at their
            // first row, so tab and row order is kept.
            if (seen.contains(text))
                continue;
            seen.insert(text);
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

void showVerdict(ReportBook& book, const Verdicts::FindingKey& wanted, Verdict verdict,
                 const QString& note) {
    const QString text = wanted.text();
    for (int t = 0; t < book.tabCount(); ++t) {
        // Rows are matched by tab caption and key text, so every row in that tab sharing the key
        // gets the verdict. A tab without verdict columns is left as it is.
        if (book.caption(t) != wanted.tab)
            continue;
        ReportGrid& grid = book.grid(t);
        const int c = verdictColumn(grid);
        if (c == 0)
            continue;
        const RowKeys keys(grid, book.caption(t));
        const int end = ReportGrid::FirstDataRow + grid.dataRowCount();
        for (int row = ReportGrid::FirstDataRow; row < end; ++row) {
            if (keys.key(row).text() != text)
                continue;
            grid.setText(row, c, Verdicts::text(verdict));
            grid.setText(row, c + 1, note);
        }
    }
}

} // namespace FindingVerdicts
