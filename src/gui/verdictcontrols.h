#pragma once

#include "verdicts.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FileDialogs;
class Prompter;
class QMenu;
class QWidget;
class ReportBook;
class ReportGridView;
struct AppState;

// The report browser's verdict commands, a thin layer over the core (verdicts.h,
// findingverdicts.h, verdicttransfer.h): the verdict of every selected finding row of the shown
// tab (keyboard Ctrl+1 确认, Ctrl+2 排除, Ctrl+3 需澄清, Ctrl+0 未审, Ctrl+E 审查意见; the same on
// the right-click menu), the tab's filter (all rows, 未审 only, 确认 + 需澄清 only) and taking the
// verdicts of an earlier database over. Every verdict is written to the database the reports were
// read from before the grid shows it.
class VerdictControls : public QObject {
    Q_OBJECT
public:
    enum class Filter { All, Unreviewed, Standing };

    // What the controls need of the browser.
    struct Host {
        std::function<ReportBook&()> book;
        std::function<ReportGridView*()> currentView;
        std::function<QString()> currentCaption;
        // The database the shown reports were read from; empty when there is none any more.
        std::function<QString()> file;
        std::function<bool()> busy;
        // Every view reads its grid again (the columns may have changed).
        std::function<void()> refresh;
    };

    VerdictControls(Host host, AppState& state, Prompter& prompter, FileDialogs& dialogs,
                    QWidget& window);

    // Adds the submenu "审查结论" (verdicts, note, filters, taking over) to the menu; the
    // shortcuts work in the window.
    void addTo(QMenu& menu);

    // Asks for the note of the selected rows (the current note given); none when cancelled.
    using NoteAsker = std::function<std::optional<QString>(const QString& current)>;
    void setNoteAsker(NoteAsker asker) { m_askNote = std::move(asker); }

public slots:
    void setVerdict(Verdicts::Verdict verdict);
    void editNote();
    void setFilter(Filter filter);
    // Asks for an earlier database and takes its verdicts over into the shown one.
    void carryForward();

public:
    // The filter shown on the current tab.
    Filter filter() const { return m_filter; }
    // Applies the current filter to the current view again (after a tab change or a write).
    void applyFilter();

private:
    bool ready();
    bool write(const std::vector<Verdicts::Change>& changes);
    void reloadVerdicts();

    Host m_host;
    AppState& m_state;
    Prompter& m_prompter;
    FileDialogs& m_dialogs;
    QWidget& m_window;
    NoteAsker m_askNote;
    Filter m_filter = Filter::All;
};
