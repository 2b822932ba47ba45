#pragma once

#include "backgroundjob.h"
#include "checkrun.h"

#include <QObject>
#include <QString>

#include <functional>

class Decryptor;
class Prompter;

// Runs RunCheck as the window's background job (BackgroundJob), whose thread keeps its own
// event loop for the whole run. Lives on the window's thread; every signal is emitted there:
// - the run's steps (databaseReady, importing, imported) as they happen, in order;
// - the status line and progress bar (progressChanged), coalesced to at most ten a second; while
//   the BidFiles are imported the bar counts the files done of all (from the importing events),
//   afterwards the run's steps through the checks and analyses;
// - the end (ended), once per run, with the result, also after a stop.
// A notice of the run goes to the window's prompter on the window's thread, in order; the worker
// waits for the answer. A stop request is a flag the run reads at every record and statement; it
// also releases a worker waiting for an answer, and nothing more is asked after it.
//
// The run, and nothing else, knows whether a run is going: active() from the start until `ended`,
// running() until a stop was requested as well.
//
// The decryptor is lent to the worker for the length of a run; the prompter must outlive this
// object. Destroying the object stops a run and waits for its worker, without `ended`.
class CheckRunThread : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RefreshIntervalMs = BackgroundJobBase::RefreshIntervalMs;

    CheckRunThread(Prompter& prompter, Decryptor& decryptor, QObject* parent = nullptr);
    ~CheckRunThread() override;

    // Starts a run; only while none is active.
    void start(CheckRunRequest request);

    // From start() until `ended` has been emitted.
    bool active() const { return m_job.active(); }
    // A run is going: active, and no stop was requested.
    bool running() const { return active() && !stopRequested(); }

    void requestStop() { m_job.requestStop(); }
    bool stopRequested() const { return m_job.stopRequested(); }

    // Stops the run, waits for the worker to end and emits `ended` now, unless it was emitted
    // already.
    void finish() { m_job.finish(); }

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
    class WorkerEvents;

    Prompter& m_prompter;
    Decryptor& m_decryptor;
    PumpTap m_pumpTap;
    // Last: destroyed (its worker stopped and joined) before what the worker uses.
    BackgroundJob<CheckRunResult> m_job;
};
