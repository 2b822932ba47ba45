#pragma once

#include "progress.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// Progress of the command-line program on stderr. On a terminal it keeps one line that shows
// the status and a progress bar, redrawn at most every 100 ms; elsewhere (a log file, a pipe)
// only the messages are written, one per line. It never requests a stop.
class StderrProgress : public Progress {
public:
    explicit StderrProgress(FILE* stream = stderr);
    ~StderrProgress() override;

    void setStatus(const QString& text) override;
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;
    void pump() override;
    bool running() const override { return true; }

    // Prints a line of its own (above the progress line on a terminal).
    void message(const QString& text);

    // Ends the progress line on a terminal, so that later output starts on a fresh line.
    void finish();

private:
    void redraw(bool force);
    void write(const QString& text);

    FILE* m_stream;
    bool m_terminal;
    QString m_status;
    qint64 m_maximum = 0;
    qint64 m_position = 0;
    bool m_lineOpen = false;
    QElapsedTimer m_sinceDraw;
};
