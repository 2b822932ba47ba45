/*
 * Turns the review menu's commands into verdict changes for the selected finding rows of the shown
 * tab. Each command checks that it can run, builds one Change per selected row that has a valid
 * finding key, and writes the changes through Verdicts::write to the database the reports came
 * from. It then reads every verdict back from that database into the book's columns and tallies,
 * so the grid only ever shows what was stored. The row filter is kept in m_filter and applied
 * again after each reload; the note prompt is a function that callers may replace.
 */
#include "verdictcontrols.h"

#include "appstate.h"
#include "connection.h"
#include "filedialogs.h"
#include "findingverdicts.h"
#include "prompter.h"
#include "reportbook.h"
#include "reportgridmodel.h"
#include "reportgridview.h"
#include "verdicttransfer.h"

#include <QAction>
#include <QFileInfo>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QWidget>

#include <set>

namespace {

using Verdicts::Verdict;

const QString Title = Verdicts::RefusalTitle;
const QString NoFile = QStringLiteral(
    "显示的检查结果没有对应的检查数据库（临时数据库已删除），审查结论无法记录。请打开保存的检查表或"
    "保留检查数据库后再审查。");
const QString NoFinding = QStringLiteral("请先选中要审查的检查结果行。");

// The selected grid rows of a view that are data rows, in order.
std::vector<int> selectedRows(ReportGridView& view) {
    std::set<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes())
        rows.insert(ReportGridModel::gridRow(index.row()));
    if (rows.empty() && view.currentIndex().isValid())
        rows.insert(ReportGridModel::gridRow(view.currentIndex().row()));
    const int end = ReportGrid::FirstDataRow + view.grid().dataRowCount();
    std::vector<int> data;
    for (int row : rows)
        if (row >= ReportGrid::FirstDataRow && row < end && !view.isRowHidden(row - 2))
            data.push_back(row);
    return data;
}

} // namespace

VerdictControls::VerdictControls(Host host, AppState& state, Prompter& prompter,
                                 FileDialogs& dialogs, QWidget& window)
    : QObject(&window), m_host(std::move(host)), m_state(state), m_prompter(prompter),
      m_dialogs(dialogs), m_window(window) {
    // The default note prompt is a multi-line input dialog over the window. Cancel yields no
    // value, which ends the command; OK with no text yields an empty note.
    m_askNote = [this](const QString& current) -> std::optional<QString> {
        bool ok = false;
        const QString note = QInputDialog::getMultiLineText(
            &m_window, Verdicts::NoteColumn, QStringLiteral("审查意见："), current, &ok);
        return ok ? std::optional<QString>(note) : std::nullopt;
    };
}

void VerdictControls::addTo(QMenu& menu) {
    QMenu* review = menu.addMenu(QStringLiteral("审查结论"));
    review->setObjectName(QStringLiteral("审查结论"));
    const std::pair<Verdict, QKeySequence> verdicts[] = {
        {Verdict::Confirmed, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {Verdict::Dismissed, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {Verdict::Clarify, QKeySequence(Qt::CTRL | Qt::Key_3)},
        {Verdict::Unreviewed, QKeySequence(Qt::CTRL | Qt::Key_0)},
    };
    // Actions that have keys are also added to the window, so with WindowShortcut context the keys
    // work anywhere in the window while the menu is closed. Actions without keys are only in the
    // menu.
    const auto add = [this, review](const QString& text, const QKeySequence& keys) {
        QAction* action = review->addAction(text);
        action->setObjectName(text);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            m_window.addAction(action);
        }
        return action;
    };
    // The binding is copied into the lambda's own variable because structured bindings cannot be
    // captured before C++20.
    for (const auto& [verdict, keys] : verdicts)
        connect(add(Verdicts::name(verdict), keys), &QAction::triggered, this,
                [this, verdict = verdict] { setVerdict(verdict); });
    connect(add(QStringLiteral("审查意见…"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &VerdictControls::editNote);
    review->addSeparator();
    const std::pair<Filter, QString> filters[] = {
        {Filter::All, QStringLiteral("显示全部")},
        {Filter::Unreviewed, QStringLiteral("只显示未审")},
        {Filter::Standing, QStringLiteral("只显示确认和需澄清")},
    };
    for (const auto& [filter, text] : filters)
        connect(add(text, {}), &QAction::triggered, this,
                [this, filter = filter] { setFilter(filter); });
    review->addSeparator();
    connect(add(QStringLiteral("沿用以前的审查结论…"), {}), &QAction::triggered, this,
            &VerdictControls::carryForward);
}

// Refuses without a message while busy, with no view, or on a tab without findings. Only a missing
// database is reported, including a file deleted after the reports were read.
bool VerdictControls::ready() {
    if (m_host.busy() || !m_host.currentView())
        return false;
    if (!FindingVerdicts::findingTab(m_host.currentCaption()))
        return false;
    const QString file = m_host.file();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        m_prompter.tell(PromptIcon::Information, Title, NoFile);
        return false;
    }
    return true;
}

// On failure the outcome's reason is shown and the grid stays as it was. On success the verdicts
// are read back, so the grid shows what the database holds.
bool VerdictControls::write(const std::vector<Verdicts::Change>& changes) {
    const Outcome outcome =
        Verdicts::write(m_host.file(), changes, ReviewContext(m_state.settings));
    if (outcome.isFailed()) {
        const Notice& reason = outcome.reason();
        m_prompter.tell(reason.icon, reason.title, reason.text);
        return false;
    }
    reloadVerdicts();
    return true;
}

void VerdictControls::reloadVerdicts() {
    Verdicts::Records records;
    {
        // The connection is scoped so the database is closed before the grid is rebuilt. If it
        // cannot be opened, records stays empty and is passed on empty.
        Connection connection;
        if (connection.open(m_host.file(), Connection::Mode::ReadOnly))
            records = Verdicts::read(connection);
    }
    // The views read their grids anew; the selected rows stay selected, so that a note can follow.
    std::vector<int> selected;
    if (ReportGridView* view = m_host.currentView())
        selected = selectedRows(*view);
    ReportBook& book = m_host.book();
    FindingVerdicts::AddVerdictColumns(book, records);
    FindingVerdicts::AddVerdictTallies(book);
    m_host.refresh();
    applyFilter();
    // Grid rows become model rows by subtracting FirstDataRow, and each is selected across all
    // columns. ClearAndSelect drops whatever selection the refresh left.
    if (ReportGridView* view = m_host.currentView(); view && !selected.empty()) {
        QItemSelection selection;
        for (int row : selected) {
            const int r = row - ReportGrid::FirstDataRow;
            selection.select(view->model()->index(r, 0),
                             view->model()->index(r, view->model()->columnCount() - 1));
        }
        view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
}

void VerdictControls::setVerdict(Verdict verdict) {
    if (!ready())
        return;
    ReportGridView& view = *m_host.currentView();
    const ReportGrid& grid = view.grid();
    const FindingVerdicts::RowKeys keys(grid, m_host.currentCaption());
    // The note column sits right after the verdict column. When noteColumn is not above 1, no
    // verdict column was found and every note counts as empty.
    const int noteColumn = FindingVerdicts::verdictColumn(grid) + 1;
    std::vector<Verdicts::Change> changes;
    bool noteMissing = false;
    for (int row : selectedRows(view)) {
        Verdicts::FindingKey key = keys.key(row);
        if (!key.isValid())
            continue;
        const QString note = noteColumn > 1 ? grid.text(row, noteColumn) : QString();
        noteMissing = noteMissing || note.trimmed().isEmpty();
        changes.push_back({std::move(key), verdict, note});
    }
    if (changes.empty()) {
        m_prompter.tell(PromptIcon::Information, Title, NoFinding);
        return;
    }
    // 排除 says why: rows without a note get the one asked for now, and none is refused.
    if (verdict == Verdict::Dismissed && noteMissing) {
        // One prompt serves every row that lacks a note. Cancelling writes nothing, and a blank
        // answer is refused with DismissNeedsNote. For example, with three rows of which one has a
        // note, the other two receive the entered text and the third keeps its own.
        const std::optional<QString> note = m_askNote(QString());
        if (!note)
            return;
        if (note->trimmed().isEmpty()) {
            m_prompter.tell(PromptIcon::Error, Title, Verdicts::DismissNeedsNote);
            return;
        }
        for (Verdicts::Change& change : changes)
            if (change.note.trimmed().isEmpty())
                change.note = *note;
    }
    write(changes);
}

void VerdictControls::editNote() {
    if (!ready())
        return;
    ReportGridView& view = *m_host.currentView();
    const ReportGrid& grid = view.grid();
    const FindingVerdicts::RowKeys keys(grid, m_host.currentCaption());
    const int c = FindingVerdicts::verdictColumn(grid);
    std::vector<Verdicts::Change> changes;
    QString current;
    for (int row : selectedRows(view)) {
        Verdicts::FindingKey key = keys.key(row);
        if (!key.isValid())
            continue;
        // Each row keeps its current verdict, with unparseable text counting as Unreviewed, so
        // editing a note never changes a verdict.
        const Verdict verdict =
            c > 0 ? Verdicts::fromText(grid.text(row, c)).value_or(Verdict::Unreviewed)
                  : Verdict::Unreviewed;
        // Only the first row's note prefills the dialog; after OK every selected row gets the same
        // note, replacing any notes that differed.
        if (changes.empty() && c > 0)
            current = grid.text(row, c + 1);
        changes.push_back({std::move(key), verdict, QString()});
    }
    if (changes.empty()) {
        m_prompter.tell(PromptIcon::Information, Title, NoFinding);
        return;
    }
    const std::optional<QString> note = m_askNote(current);
    if (!note)
        return;
    for (Verdicts::Change& change : changes)
        change.note = *note;
    write(changes);
}

void VerdictControls::setFilter(Filter filter) {
    m_filter = filter;
    applyFilter();
}

void VerdictControls::applyFilter() {
    ReportGridView* view = m_host.currentView();
    if (!view)
        return;
    const ReportGrid& grid = view->grid();
    // On a tab without findings every row is shown whatever m_filter holds. Standing keeps rows
    // whose verdict is Confirmed or Clarify; unparseable text counts as Unreviewed.
    const bool findings = FindingVerdicts::findingTab(m_host.currentCaption()) != nullptr;
    const int c = FindingVerdicts::verdictColumn(grid);
    const int rows = grid.dataRowCount();
    for (int r = 0; r < rows; ++r) {
        bool shown = true;
        if (findings && m_filter != Filter::All) {
            const int row = ReportGrid::FirstDataRow + r;
            const Verdict verdict =
                c > 0 ? Verdicts::fromText(grid.text(row, c)).value_or(Verdict::Unreviewed)
                      : Verdict::Unreviewed;
            shown = m_filter == Filter::Unreviewed
                        ? verdict == Verdict::Unreviewed
                        : verdict == Verdict::Confirmed || verdict == Verdict::Clarify;
        }
        view->setRowHidden(r, !shown);
    }
}

// Does not call ready(), so any tab will do, but the shown database must still exist. The dialog
// opens in that database's folder, and a cancelled dialog does nothing. After a successful
// transfer the verdicts are reloaded before the counts are shown.
void VerdictControls::carryForward() {
    if (m_host.busy())
        return;
    const QString file = m_host.file();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        m_prompter.tell(PromptIcon::Information, Title, NoFile);
        return;
    }
    const QString old =
        m_dialogs.openFile(&m_window, QStringLiteral("沿用以前的审查结论"),
                           QStringLiteral("检查数据库文件(*.mdb)"), QFileInfo(file).absolutePath());
    if (old.isEmpty())
        return;
    const CarryResult result = CarryVerdictsForward(file, old, ReviewContext(m_state.settings));
    if (result.outcome.isFailed()) {
        const Notice& reason = result.outcome.reason();
        m_prompter.tell(reason.icon, reason.title, reason.text);
        return;
    }
    reloadVerdicts();
    m_prompter.tell(PromptIcon::Information, Title,
                    QStringLiteral("沿用审查结论 %1 条，已消失 %2 条，新的检查结果 %3 条（未审）。")
                        .arg(result.carried)
                        .arg(result.gone)
                        .arg(result.fresh));
}
