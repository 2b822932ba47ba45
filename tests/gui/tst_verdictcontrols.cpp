// The report browser's verdict commands: keyboard and menu set the verdict of every selected
// row and write it to the database at once, 排除 without a note is refused, the filters, the
// right-click menu, reports without a database, and taking verdicts over from an earlier one.

#include "appstate.h"
#include "connection.h"
#include "findingverdicts.h"
#include "reportbook.h"
#include "reportbrowser.h"
#include "reportgrid.h"
#include "reportgridview.h"
#include "sampledatabase.h"
#include "scriptedfiledialogs.h"
#include "scriptedprompter.h"
#include "testfolder.h"
#include "verdictcontrols.h"
#include "verdicts.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <optional>

using Verdicts::Verdict;

// Registers Verdict with Qt's metatype system so that keysSetVerdictOfSelectedRows_data can use it
// as a QTest data column and keysSetVerdictOfSelectedRows can QFETCH it.
Q_DECLARE_METATYPE(Verdict)

namespace {

// Used twice: as the tab title that open() switches to, and as the finding name given to
// FindingVerdicts::RowKeys when database keys are rebuilt for the shown rows.
const QString UnitPrice = QStringLiteral("综合单价检查");

// Each test builds its own browser over a fresh TestFolder, with a fixed reviewer name that every
// written verdict is expected to carry.
struct Fixture {
    Fixture() {
        state.programFolder = folder.programFolder();
        state.settings.reviewer = QStringLiteral("审查员甲");
        // The browser gets the state only after programFolder and reviewer are filled in, so it
        // sees both.
        browser = std::make_unique<ReportBrowser>(state, prompter, dialogs);
        browser->show();
        // The note asker ignores the text it is given and returns whatever `note` holds at that
        // moment, so a test sets `note` before the action that asks; std::nullopt plays the
        // cancelled dialog.
        browser->verdicts().setNoteAsker([this](const QString&) { return note; });
    }

    // Returns false if loading has not finished within 30 s or if no tab carries the UnitPrice
    // title; in either case the caller's QVERIFY stops the test before any grid is touched.
    bool open(const QString& name = QStringLiteral("sample.mdb")) {
        path = SampleDatabase::create(state.programFolder.databaseFolder(), name);
        browser->openFile(path);
        if (!QTest::qWaitFor([this] { return !browser->busy(); }, 30000))
            return false;
        // If several tabs had the title, the last one would stay current, because the loop does
        // not stop at the first.
        for (int t = 0; t < browser->tabs().count(); ++t)
            if (browser->tabs().tabText(t) == UnitPrice)
                browser->tabs().setCurrentIndex(t);
        return browser->tabs().tabText(browser->tabs().currentIndex()) == UnitPrice;
    }

    // Both accessors follow the current tab, so they return a different view and grid once a test
    // changes tabs.
    ReportGridView& view() const { return *browser->gridView(browser->tabs().currentIndex()); }
    const ReportGrid& grid() const { return view().grid(); }

    // Selects the first `count` data rows of the shown tab.
    void selectRows(int count) {
        view().clearSelection();
        // MultiSelection makes each selectRow add to the selection; under ContiguousSelection each
        // call would replace it and only the last row would be kept.
        view().setSelectionMode(QAbstractItemView::MultiSelection);
        // View row 0 is grid row ReportGrid::FirstDataRow, as the checks after selectRows(2)
        // assume.
        for (int r = 0; r < count; ++r)
            view().selectRow(r);
        // Restores ContiguousSelection so later clicks and selectRow calls behave as they normally
        // do.
        view().setSelectionMode(QAbstractItemView::ContiguousSelection);
    }

    Verdicts::Records records() const {
        // Opens its own read-only connection on each call, so it reads what is already written to
        // the file, not what the browser has in memory.
        Connection connection;
        if (!connection.open(path, Connection::Mode::ReadOnly))
            return {};
        return Verdicts::read(connection);
    }

    TestFolder folder;
    AppState state;
    ScriptedPrompter prompter;
    ScriptedFileDialogs dialogs;
    // Members are destroyed in reverse order, so the browser goes before the prompter and dialogs
    // it refers to.
    std::unique_ptr<ReportBrowser> browser;
    std::optional<QString> note;
    QString path;
};

} // namespace

class TestVerdictControls : public QObject {
    Q_OBJECT
private slots:
    void keysSetVerdictOfSelectedRows_data();
    void keysSetVerdictOfSelectedRows();
    void dismissNeedsNote_data();
    void dismissNeedsNote();
    void filters();
    void rightClickMenu();
    void reportsWithoutDatabase();
    void takeOverFromEarlierDatabase();
};

void TestVerdictControls::keysSetVerdictOfSelectedRows_data() {
    // The key is stored as an int and cast back to Qt::Key when it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<Verdict>("verdict");
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << Verdict::Confirmed;
    QTest::newRow("Ctrl+3") << int(Qt::Key_3) << Verdict::Clarify;
}

void TestVerdictControls::keysSetVerdictOfSelectedRows() {
    QFETCH(int, key);
    QFETCH(Verdict, verdict);
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.grid().dataRowCount() >= 2);
    // An earlier database: no verdict columns until the first verdict.
    QCOMPARE(FindingVerdicts::verdictColumn(f.grid()), 0);
    f.selectRows(2);
    f.view().setFocus();
    QTest::keyClick(&f.view(), Qt::Key(key), Qt::ControlModifier);

    const int c = FindingVerdicts::verdictColumn(f.grid());
    QVERIFY(c > 0);
    // The verdict column was added to the model, which never has fewer than
    // ReportGrid::LaidOutColumns columns.
    QCOMPARE(f.view().model()->columnCount(), std::max(c + 1, ReportGrid::LaidOutColumns));
    const FindingVerdicts::RowKeys keys(f.grid(), UnitPrice);
    const Verdicts::Records records = f.records();
    for (int row = ReportGrid::FirstDataRow; row < ReportGrid::FirstDataRow + 2; ++row) {
        QCOMPARE(f.grid().text(row, c), Verdicts::name(verdict));
        // Every selected row must have a record under its RowKeys text, holding both the verdict
        // and the reviewer from the fixture.
        const auto found = records.find(keys.key(row).text());
        QVERIFY(found != records.end());
        QCOMPARE(found->second.verdict, verdict);
        QCOMPARE(found->second.reviewer, QStringLiteral("审查员甲"));
    }
    // Confirmed and Clarify need no note, so no message may appear.
    QCOMPARE(f.prompter.messages().size(), 0);
    // The rows stay selected: a note follows with Ctrl+E.
    f.note = QStringLiteral("已核实");
    // Ctrl+E calls the note asker, now returning 已核实, for the rows still selected; the note lands
    // in the column to the right of the verdict.
    QTest::keyClick(&f.view(), Qt::Key_E, Qt::ControlModifier);
    for (int row = ReportGrid::FirstDataRow; row < ReportGrid::FirstDataRow + 2; ++row) {
        QCOMPARE(f.grid().text(row, c), Verdicts::name(verdict));
        QCOMPARE(f.grid().text(row, c + 1), QStringLiteral("已核实"));
    }
    QCOMPARE(f.records().at(keys.key(ReportGrid::FirstDataRow).text()).note,
             QStringLiteral("已核实"));
    // The catalogue counts it.
    const ReportGrid& catalogue = f.browser->book().grid(0);
    // The catalogue is grid 0 of the book; its first tally column is checked by field name.
    QCOMPARE(catalogue.fieldName(FindingVerdicts::FirstTallyColumn), QStringLiteral("未审"));
}

void TestVerdictControls::dismissNeedsNote_data() {
    // Three cases: an empty note is refused with an error message, a cancelled asker (nullopt)
    // drops the action without a message, and a real note is written.
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("written");
    QTest::newRow("empty note") << std::optional<QString>(QString()) << true << false;
    QTest::newRow("cancelled") << std::optional<QString>() << false << false;
    QTest::newRow("with note") << std::optional<QString>(QStringLiteral("按系数计取")) << false
                               << true;
}

void TestVerdictControls::dismissNeedsNote() {
    QFETCH(std::optional<QString>, note);
    QFETCH(bool, refused);
    QFETCH(bool, written);
    Fixture f;
    QVERIFY(f.open());
    f.note = note;
    f.selectRows(1);
    // Calls setVerdict directly instead of pressing Ctrl+2, so only the note rule is tested here.
    f.browser->verdicts().setVerdict(Verdict::Dismissed);
    QCOMPARE(f.records().size(), size_t(written ? 1 : 0));
    QCOMPARE(f.prompter.messages().size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(f.prompter.messages().first().title, QStringLiteral("审查结论"));
        QCOMPARE(f.prompter.messages().first().text,
                 QStringLiteral("排除一条检查结果必须填写审查意见，说明排除的理由。"));
        QCOMPARE(f.prompter.messages().first().icon, PromptIcon::Error);
    }
    if (written) {
        const int c = FindingVerdicts::verdictColumn(f.grid());
        QCOMPARE(f.grid().text(ReportGrid::FirstDataRow, c), QStringLiteral("排除"));
        QCOMPARE(f.grid().text(ReportGrid::FirstDataRow, c + 1), QStringLiteral("按系数计取"));
    }
}

// Row 0 gets Confirmed and row 1 gets Dismissed with a note; each filter is then checked against
// which view rows stay visible.
void TestVerdictControls::filters() {
    Fixture f;
    QVERIFY(f.open());
    const int rows = f.grid().dataRowCount();
    QVERIFY(rows >= 3);
    f.selectRows(1);
    f.browser->verdicts().setVerdict(Verdict::Confirmed);
    f.view().clearSelection();
    // Only row 1 is selected, so the Dismissed verdict does not overwrite row 0.
    f.view().selectRow(1);
    f.note = QStringLiteral("重复");
    f.browser->verdicts().setVerdict(Verdict::Dismissed);

    const auto shown = [&f, rows] {
        QList<int> visible;
        for (int r = 0; r < rows; ++r)
            if (!f.view().isRowHidden(r))
                visible << r;
        return visible;
    };
    // Standing leaves only Confirmed and Clarify rows visible, which here is row 0 alone.
    f.browser->verdicts().setFilter(VerdictControls::Filter::Standing);
    QCOMPARE(shown(), QList<int>{0});
    f.browser->verdicts().setFilter(VerdictControls::Filter::Unreviewed);
    // Both reviewed rows are hidden; with five data rows, three stay visible.
    QCOMPARE(shown().size(), rows - 2);
    QVERIFY(!shown().contains(0) && !shown().contains(1));
    f.browser->verdicts().setFilter(VerdictControls::Filter::All);
    QCOMPARE(shown().size(), rows);
}

void TestVerdictControls::rightClickMenu() {
    Fixture f;
    QMenu* review = f.browser->findChild<QMenu*>(QStringLiteral("审查结论"));
    QVERIFY(review);
    QStringList texts;
    for (QAction* action : review->actions())
        if (!action->isSeparator())
            texts << action->text() + u' ' + action->shortcut().toString();
    QCOMPARE(texts,
             QStringList({QStringLiteral("确认 Ctrl+1"), QStringLiteral("排除 Ctrl+2"),
                          QStringLiteral("需澄清 Ctrl+3"), QStringLiteral("未审 Ctrl+0"),
                          QStringLiteral("审查意见… Ctrl+E"), QStringLiteral("显示全部 "),
                          QStringLiteral("只显示未审 "), QStringLiteral("只显示确认和需澄清 "),
                          QStringLiteral("沿用以前的审查结论… ")}));
    // The edit menu keeps 复制 and 粘贴 first.
    QMenu* edit = f.browser->findChild<QMenu*>(QStringLiteral("编辑"));
    QCOMPARE(edit->actions().at(0)->text(), QStringLiteral("复制"));
    QCOMPARE(edit->actions().at(1)->text(), QStringLiteral("粘贴"));
}

// A run's results whose temporary database was deleted after loading cannot take verdicts.
void TestVerdictControls::reportsWithoutDatabase() {
    Fixture f;
    const QString path =
        SampleDatabase::create(f.state.programFolder.databaseFolder(), QStringLiteral("run.mdb"));
    // Opens the rows as a run's results rather than through openFile, the path the run window
    // uses.
    f.browser->showRunResults(path, true);
    QVERIFY(QTest::qWaitFor([&f] { return !f.browser->busy(); }, 30000));
    // Index 1 is assumed to be a finding tab; the tab title is not checked here.
    f.browser->tabs().setCurrentIndex(1);
    f.selectRows(1);
    f.browser->verdicts().setVerdict(Verdict::Confirmed);
    // The refusal is one prompter message; no database is written because the browser holds no
    // file, as the last check confirms.
    QCOMPARE(f.prompter.messages().size(), 1);
    QVERIFY(f.prompter.messages().first().text.contains(QStringLiteral("审查结论无法记录")));
    QCOMPARE(f.browser->file(), QString());
}

void TestVerdictControls::takeOverFromEarlierDatabase() {
    Fixture f;
    QVERIFY(f.open(QStringLiteral("old.mdb")));
    f.selectRows(1);
    f.browser->verdicts().setVerdict(Verdict::Clarify);
    // Kept before the second open(), which overwrites f.path.
    const QString old = f.path;
    QVERIFY(f.open(QStringLiteral("new.mdb")));
    // The new database starts without a verdict column although the old one has a verdict.
    QCOMPARE(FindingVerdicts::verdictColumn(f.grid()), 0);
    // The scripted file dialog answers carryForward's file choice with the old database.
    f.dialogs.answerNext(old);
    f.browser->verdicts().carryForward();
    QCOMPARE(f.prompter.messages().size(), 1);
    // The message counts one verdict carried over and none vanished; the failure text shows the
    // full message.
    QVERIFY2(f.prompter.messages().first().text.startsWith(
                 QStringLiteral("沿用审查结论 1 条，已消失 0 条，")),
             qPrintable(f.prompter.messages().first().text));
    const int c = FindingVerdicts::verdictColumn(f.grid());
    QVERIFY(c > 0);
    QCOMPARE(f.grid().text(ReportGrid::FirstDataRow, c), QStringLiteral("需澄清"));
    // records() now reads new.mdb, so the carried verdict was written there, not only shown.
    QCOMPARE(f.records().size(), size_t(1));
}

QTEST_MAIN(TestVerdictControls)
#include "tst_verdictcontrols.moc"
