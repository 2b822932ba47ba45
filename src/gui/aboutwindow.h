#pragma once

#include <QDialog>

#include <memory>

struct AppState;
class Prompter;
class SystemTools;

// The about window "关于窗口": the program's title, the update log data/更新记录.dat, links to
// the maker's software page and e-mail address (shown only when set in the settings file),
// 确定 and 系统信息. Opened from the main window and from the report browser.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // title is the main window's caption, whichever window opens the about window.
    AboutWindow(const QString& title, const AppState& state, Prompter& prompter,
                QWidget* parent = nullptr);
    ~AboutWindow() override;

    // Shows a new about window over parent, modal for the whole program, and returns at once
    // (the caller's event loop keeps running); the window deletes itself when closed.
    static AboutWindow* open(const QString& title, const AppState& state, Prompter& prompter,
                             QWidget* parent);

    // The tools 系统信息 starts the system's information tool with (borrowed). By default the
    // platform's (the registry on Windows); where none is registered, 系统信息 opens the
    // program's own system information window.
    void setSystemTools(SystemTools* tools) { m_tools = tools; }

public slots:
    void systemInformation();

private:
    void buildControls(const QString& title);

    QString m_title;
    const AppState& m_state;
    Prompter& m_prompter;
    std::unique_ptr<SystemTools> m_platformTools;
    SystemTools* m_tools;
};
