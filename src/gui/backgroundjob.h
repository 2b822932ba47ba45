#pragma once

#include "progress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The one way the windows run long work (a check run, loading, saving and exporting reports):
// on a worker thread, while the window's thread stays in its own event loop. The object lives
// on the window's thread; everything it hands over arrives there:
// - progress: the work's status, maximum and position, coalesced to at most one
//   progressChanged every RefreshIntervalMs (the worker only stores the latest values);
// - the work's own steps, posted through its Context, in the order posted;
// - the result, exactly once per job, after everything the job posted: also after a stop, never
//   after the object was destroyed.
// A stop is an atomic flag the work reads through Context::running(); it also releases a worker
// that waits for the window (Context::call). Destroying the object stops a job that is still
// active and waits for its worker; its result is then delivered to nobody.
//
// The work takes its inputs by value (or as shared pointers to constant data that nothing
// changes while the job runs) and hands everything back in its result.
class BackgroundJobBase : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RefreshIntervalMs = 100;

    // What the work sees on the worker: its progress, and the way to the window's thread.
    class Context : public Progress {
    public:
        void setStatus(const QString& text) override;
        void setMaximum(qint64 maximum) override;
        void setPosition(qint64 position) override;
        // Nothing to hand over: the window's thread runs its own event loop meanwhile.
        void pump() override {}
        bool running() const override;

        // Runs the function on the window's thread later, after everything posted before it,
        // unless the job has ended by then.
        void post(std::function<void()> function);
        // Runs the function on the window's thread and waits until it has returned (true) or
        // until a stop was requested (false; the function then runs not at all or is not
        // waited for). Nothing is run after a stop.
        bool call(std::function<void()> function);

    private:
        friend class BackgroundJobBase;
        Context(BackgroundJobBase& owner, quint64 job) : m_owner(owner), m_job(job) {}
        void changed();

        BackgroundJobBase& m_owner;
        quint64 m_job;
    };

    explicit BackgroundJobBase(QObject* parent = nullptr);
    ~BackgroundJobBase() override;

    // From the start of a job until its result has been delivered.
    bool active() const { return m_active; }

    // Asks the active job to stop; its result is still delivered (later, on this thread).
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }

    // Stops the active job, waits for its worker and delivers its result now, unless it was
    // delivered already.
    void finish();

signals:
    // The work's latest status, maximum and position; none after a stop.
    void progressChanged(const QString& status, qint64 maximum, qint64 position);

protected:
    // Starts the work on a worker thread; deliver runs on this thread once the work has
    // returned. Only while no job is active: false otherwise, and nothing is started.
    bool launch(std::function<void(Context&)> work, std::function<void()> delivery);

private:
    void post(quint64 job, std::function<void()> function);
    bool current(quint64 job) const { return m_active && job == m_job; }
    void refreshProgress();
    void deliver(quint64 job);
    void join();

    // Window thread only.
    bool m_active = false;
    quint64 m_job = 0;
    std::function<void()> m_deliver;
    QTimer m_refreshTimer;
    QElapsedTimer m_sinceRefresh;

    std::thread m_worker;

    // Shared with the worker.
    std::atomic_bool m_stop{false};
    std::atomic_bool m_refreshPending{false};
    std::atomic<qint64> m_maximum{0};
    std::atomic<qint64> m_position{0};
    std::mutex m_mutex; // guards m_status, the answers of Context::call and the waits for them
    std::condition_variable m_changed;
    QString m_status;
};

// A background job whose work returns a Result; done(result) receives it on the window's thread.
template <typename Result> class BackgroundJob : public BackgroundJobBase {
public:
    using Work = std::function<Result(Context&)>;
    using Done = std::function<void(Result)>;

    using BackgroundJobBase::BackgroundJobBase;

    bool start(Work work, Done done) {
        // Written by the worker before it ends, read here once it has: the worker is joined
        // before deliver runs.
        auto slot = std::make_shared<std::optional<Result>>();
        return launch(
            [slot, work = std::move(work)](Context& context) { slot->emplace(work(context)); },
            [slot, done = std::move(done)] { done(std::move(**slot)); });
    }
};
