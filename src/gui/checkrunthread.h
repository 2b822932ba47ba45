#pragma once

#include "checkrun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class Decryptor;
class Prompter;

// Runs RunCheck on a worker thread for a window, whose thread keeps its own event loop for the
// whole run. Lives on the window's thread; every signal is emitted there:
// - the run's steps (importing, imported) as they happen, in order;
// - the status line and progress bar (progressChanged), coalesced to at most ten a second;
// - the end (ended), once per run, with the result.
// A notice of the run goes to the window's prompter on the window's thread; the worker waits for
// the answer. A stop request is a flag the run reads at every record and statement; it also
// releases a worker waiting for an answer, and nothing more is asked after it.
//
// The decryptor is lent to the worker for the length of a run; the prompter must outlive this
// object. Destroying the object stops a run and waits for its worker, without `ended`.
class CheckRunThread : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RefreshIntervalMs = 100;

    CheckRunThread(Prompter& prompter, Decryptor& decryptor, QObject* parent = nullptr);
    ~CheckRunThread() override;

    // Starts a run; only while none is active.
    void start(CheckRunRequest request);

    // From start() until `ended` has been emitted.
    bool active() const { return m_active; }

    void requestStop();
    bool stopRequested() const { return m_stop.load(); }

    // Waits for the worker to end and emits `ended` now, unless it was emitted already.
    void finish();

    // Called on the worker at every pump of the run's progress, with the pump's number (from 1)
    // and the index of the BidFile being imported (-1 before the first, the number of files once
    // all are imported and the checks run); for measurements and tests. Set it while no run is
    // active.
    using PumpTap = std::function<void(qint64 pump, qsizetype file)>;
    void setPumpTap(PumpTap tap) { m_pumpTap = std::move(tap); }

signals:
    void databaseReady(const QString& checkDatabase);
    void importing(qsizetype index, qsizetype count, const QString& bidFile);
    void imported();
    void progressChanged(const QString& status, qint64 maximum, qint64 position);
    void ended(const CheckRunResult& result);

private:
    class WorkerProgress;
    class WorkerPrompter;
    class WorkerEvents;
    struct PendingPrompt;

    // Runs the function on this object's thread later, unless the run has ended by then.
    void post(std::function<void()> function);
    bool current(quint64 run) const { return m_active && run == m_run; }
    void refreshProgress();
    void answer(const std::shared_ptr<PendingPrompt>& prompt);
    void deliver(quint64 run);
    void join();

    Prompter& m_prompter;
    Decryptor& m_decryptor;
    PumpTap m_pumpTap;

    // Window thread only.
    bool m_active = false;
    quint64 m_run = 0;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceRefresh;

    std::thread m_worker;
    std::optional<CheckRunResult> m_result; // written by the worker before it ends

    // Shared with the worker.
    std::atomic_bool m_stop{false};
    std::atomic_bool m_refreshPending{false};
    std::atomic<qint64> m_maximum{0};
    std::atomic<qint64> m_position{0};
    std::mutex m_mutex; // guards m_status, the pending prompts' answers and the wait for them
    std::condition_variable m_answered;
    QString m_status;
};
