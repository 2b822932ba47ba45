#pragma once

#include "appstate.h"
#include "connection.h"
#include "decryptor.h"
#include "programversion.h"
#include "recordset.h"
#include "reportbrowser.h"
#include "runcontrols.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class CheckRunThread;
class FileDialogs;
class PathChooser;
class Prompter;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolBar;
struct RunEnvironment;
class StepArrows;
class WindowProgress;

// The start window: profession boxes, the text box for the readme, progress and summary, the
// check and report buttons, the toolbar and the hidden settings panel. The window is Idle,
// Settings (panel shown) or Running (check button reads "终止检查"); the toolbar reads the state
// from the controls, the check command from the run in the background (CheckRunThread), which
// works on a worker thread while this window's thread stays in its event loop.
class MainWindow : public QWidget, public RunControls {
    Q_OBJECT
public:
    MainWindow(AppState& state, Prompter& prompter, PathChooser& pathChooser,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString caption() { return ProgramVersion::Name + u' ' + ProgramVersion::Number; }
    static QString creditLine() { return ProgramVersion::creditLine(); }

    // Fills Settings from the settings file and the tolerance box from them.
    void LoadSettings();
    // Closes the panel, writes the panel's values to the settings file and makes them the
    // current Settings.
    void SaveSettings();

    Connection& connection() { return m_connection; }
    RecordSet& recordSet() { return m_recordSet; }

    // True from the start of a run in the background until its end has been shown (also
    // after a stop, until the stopped run has ended).
    bool runInProgress() const;
    // The run in the background (for measurements and tests).
    CheckRunThread& checkRun() { return *m_checkRun; }

    // The report browser when it is open, else null.
    ReportBrowser* reportBrowser() const { return m_browser; }
    // The dialogs the report browser opens and saves files with (tests script them).
    void setFileDialogs(FileDialogs& dialogs) { m_fileDialogs = &dialogs; }

    // The profession box carrying the tag, or null.
    QCheckBox* professionBox(int tag) const;

    // RunControls
    void setCheckButtonCaption(const QString& caption) override;
    void setCheckButtonEnabled(bool enabled) override;
    void setReportButtonEnabled(bool enabled) override;
    bool professionChecked(int tag) const override;
    void setProfessionChecked(int tag, bool checked) override;
    void setProfessionEnabled(int tag, bool enabled) override;
    void setProgressText(const QString& text) override;
    QString browseForBidPath(const QString& title) override;
    std::optional<BidFileChoice> chooseBidFiles(const QStringList& files, const QList<bool>& ticks,
                                                const QString& proposedReference) override;
    void showRunResults(const QString& checkDatabase) override;

public slots:
    // A click on the toolbar item at index (separators count).
    void toolbarItemClicked(int index);
    void checkCommand();
    void openReportBrowser();
    void toggleSettingsPanel();
    void stepTolerance(int step);

signals:
    // Every text the run writes into the text box, as written (the box itself repaints at
    // most ten times a second while a run is in the background).
    void progressTextChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildToolbar();
    void buildSettingsPanel();
    void showReadme();
    void closeDatabase();
    void tell(const QString& text);

    AppState& m_state;
    Prompter& m_prompter;
    PathChooser& m_pathChooser;

    Connection m_connection; // 数据库连接1
    RecordSet m_recordSet;   // 记录集1
    Decryptor m_decryptor;   // loaded once for the process, on first use

    QToolBar* m_toolbar = nullptr;
    QGroupBox* m_professionGroup = nullptr;
    QPlainTextEdit* m_textBox = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_reportButton = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_creditLabel = nullptr;

    QGroupBox* m_settingsPanel = nullptr;
    QLineEdit* m_toleranceBox = nullptr;
    StepArrows* m_toleranceArrows = nullptr;
    QCheckBox* m_analyseBox = nullptr;
    QCheckBox* m_dropBox = nullptr;
    QPushButton* m_saveButton = nullptr;

    // Shows the report browser, creating it when it is not open.
    ReportBrowser& showReportBrowser();

    std::unique_ptr<FileDialogs> m_ownFileDialogs;
    FileDialogs* m_fileDialogs = nullptr;
    QPointer<ReportBrowser> m_browser;

    std::unique_ptr<WindowProgress> m_progress;
    std::unique_ptr<CheckRunThread> m_checkRun; // uses m_decryptor on its worker
    std::unique_ptr<RunEnvironment> m_run;
    // The text box's next text while a run is in the background, and when it was last shown.
    void showProgressText();
    QString m_pendingText;
    QTimer m_textTimer;
    QElapsedTimer m_sinceText;
};
