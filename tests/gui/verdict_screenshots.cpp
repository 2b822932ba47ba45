// Writes the README's screenshots of verdicts: a finding tab with verdicts and notes, and the
// catalogue's tallies. Run under a display (Xvfb).
// Usage: verdict_screenshots PROGRAM_FOLDER OUTPUT_FOLDER CHECK_DATABASE
// The database gets the verdicts: give it a copy.

#include "appstate.h"
#include "reportbrowser.h"
#include "reportgridmodel.h"
#include "reportgridview.h"
#include "scriptedfiledialogs.h"
#include "scriptedprompter.h"
#include "translations.h"
#include "verdictcontrols.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

// Exits with 2 on a wrong argument count and with 1 if the window is never exposed, loading passes
// 60 s, a screenshot fails to save, or any message was shown.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallChineseTranslation(app);
    const QStringList args = QCoreApplication::arguments();
    // The argument list includes the program name, so three user arguments make four entries.
    if (args.size() != 4) {
        qWarning("usage: verdict_screenshots PROGRAM_FOLDER OUTPUT_FOLDER CHECK_DATABASE");
        return 2;
    }
    AppState state;
    state.programFolder = ProgramFolder(args.at(1));
    state.settings.reviewer = QStringLiteral("王审查");
    ScriptedPrompter prompter;
    ScriptedFileDialogs dialogs;
    ReportBrowser browser(state, prompter, dialogs);
    browser.show();
    if (!QTest::qWaitForWindowExposed(&browser))
        return 1;
    browser.openFile(args.at(3));
    if (!QTest::qWaitFor([&browser] { return !browser.busy(); }, 60000))
        return 1;
    const QDir out(args.at(2));
    // The grab runs before `&& saved`, so each screenshot is still attempted after an earlier one
    // failed, while one failure keeps saved false.
    bool saved = true;
    auto save = [&](const QString& name) {
        // A short wait before each grab lets the widgets repaint after the selection and scroll
        // changes.
        QTest::qWait(200);
        saved = browser.grab().save(out.filePath(name)) && saved;
    };

    VerdictControls& verdicts = browser.verdicts();
    QString note;
    // The asker returns whatever `note` holds when asked, so give() only has to set `note` before
    // setVerdict.
    verdicts.setNoteAsker([&note](const QString&) { return std::optional<QString>(note); });
    browser.tabs().setCurrentIndex(1);
    ReportGridView* view = browser.gridView(1);
    // Selects view rows first through last inclusive, then sets the verdict; Dismissed takes its
    // note from the asker inside setVerdict, and the other verdicts get theirs through editNote.
    const auto give = [&](int first, int last, Verdicts::Verdict verdict, const QString& text) {
        view->clearSelection();
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        for (int r = first; r <= last; ++r)
            view->selectRow(r);
        view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        note = text;
        verdicts.setVerdict(verdict);
        if (!text.isEmpty() && verdict != Verdicts::Verdict::Dismissed)
            verdicts.editNote();
    };
    // One group a verdict, so each note fits its rows; the first row stays 未审.
    give(1, 2, Verdicts::Verdict::Confirmed, QStringLiteral("同一项目两处单价不同，已核实"));
    give(3, 4, Verdicts::Verdict::Dismissed, QStringLiteral("说明不同，单价不同合理"));
    give(5, 6, Verdicts::Verdict::Clarify, QStringLiteral("请投标人说明单价差异"));
    view->clearSelection();
    view = browser.gridView(1);
    // Scrolls to the last column of row 0 so the verdict and note columns just added are in view.
    view->scrollTo(view->model()->index(0, view->model()->columnCount() - 1));
    save(QStringLiteral("report-verdicts.png"));
    browser.tabs().setCurrentIndex(0);
    ReportGridView* catalogue = browser.gridView(0);
    catalogue->scrollTo(catalogue->model()->index(0, 8));
    save(QStringLiteral("report-verdict-tallies.png"));
    for (const auto& message : prompter.messages())
        qWarning("%s", qPrintable(message.text));
    // Every shown message is printed as a warning, and any message at all makes the exit code 1.
    return saved && prompter.messages().isEmpty() ? 0 : 1;
}
