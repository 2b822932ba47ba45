#pragma once

#include "progress.h"

#include <functional>

class QLabel;
class QProgressBar;

// Progress shown in the main window, on the window's thread: the status label and the progress
// bar. A run in the background reports through its own thread's progress; the window shows what
// it reports here (CheckRunThread::progressChanged). running() asks the owner of the run on
// every call whether a run is going; pump() has nothing to do, since the window's thread stays
// in its event loop.
class WindowProgress : public Progress {
public:
    WindowProgress(std::function<bool()> runGoing, QLabel& status, QProgressBar& bar);

    void setStatus(const QString& text) override;
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;
    void pump() override {}
    bool running() const override;

private:
    std::function<bool()> m_runGoing;
    QLabel& m_status;
    QProgressBar& m_bar;
};
