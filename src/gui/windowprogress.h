#pragma once

#include "appstate.h"
#include "progress.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;

// Progress shown in the main window: the status label and the progress bar. pump() lets
// pending window events run (repaints, a stop click) at most every 30 ms, so a long import is
// not slowed down by a repaint per record; the run flag is read on every running() call.
class WindowProgress : public Progress {
public:
    WindowProgress(AppState& state, QLabel& status, QProgressBar& bar);

    void setStatus(const QString& text) override;
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;
    void pump() override;
    bool running() const override;

    // Lets pending events run now, whatever the time since the last pass.
    void pumpNow();

    static constexpr qint64 PumpIntervalMs = 30;

private:
    AppState& m_state;
    QLabel& m_status;
    QProgressBar& m_bar;
    QElapsedTimer m_sincePump;
};
