#pragma once

#include <QString>

// How long work reports its progress and learns that it should stop. The main window shows
// the status text and the progress bar; the command-line program prints to stderr.
class Progress {
public:
    virtual ~Progress() = default;

    virtual void setStatus(const QString& text) = 0;
    virtual void setMaximum(qint64 maximum) = 0;
    virtual void setPosition(qint64 position) = 0;

    // A point between records where work may hand over: the command line and the scripted
    // test progress act here; work on a worker thread reports through queued updates instead
    // and lets no window event run.
    virtual void pump() = 0;

    // The run flag: false once a stop was requested.
    virtual bool running() const = 0;
};

// Progress that shows nothing and never stops.
class SilentProgress : public Progress {
public:
    void setStatus(const QString&) override {}
    void setMaximum(qint64) override {}
    void setPosition(qint64) override {}
    void pump() override {}
    bool running() const override { return true; }
};
