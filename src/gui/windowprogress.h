#pragma once

#include "appstate.h"
#include "progress.h"

class QLabel;
class QProgressBar;

// Progress shown in the main window, on the window's thread: the status label and the progress
// bar. A run in the background reports through its own thread's progress; the window shows what
// it reports here (CheckRunThread::progressChanged). The run flag is read on every running()
// call; pump() has nothing to do, since the window's thread stays in its event loop.
class WindowProgress : public Progress {
public:
    WindowProgress(AppState& state, QLabel& status, QProgressBar& bar);

    void setStatus(const QString& text) override;
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;
    void pump() override {}
    bool running() const override;

private:
    AppState& m_state;
    QLabel& m_status;
    QProgressBar& m_bar;
};
