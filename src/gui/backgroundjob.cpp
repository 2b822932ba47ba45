#include "backgroundjob.h"

#include <QMetaObject>

void BackgroundJobBase::Context::setStatus(const QString& text) {
    {
        const std::lock_guard lock(m_owner.m_mutex);
        if (m_owner.m_status == text)
            return;
        m_owner.m_status = text;
    }
    changed();
}

void BackgroundJobBase::Context::setMaximum(qint64 maximum) {
    if (m_owner.m_maximum.exchange(maximum, std::memory_order_relaxed) != maximum)
        changed();
}

void BackgroundJobBase::Context::setPosition(qint64 position) {
    if (m_owner.m_position.exchange(position, std::memory_order_relaxed) != position)
        changed();
}

bool BackgroundJobBase::Context::running() const {
    return !m_owner.m_stop.load(std::memory_order_relaxed);
}

// The window is asked to look at the latest values once, until it has.
void BackgroundJobBase::Context::changed() {
    if (!m_owner.m_refreshPending.exchange(true))
        post([owner = &m_owner] { owner->refreshProgress(); });
}

void BackgroundJobBase::Context::post(std::function<void()> function) {
    m_owner.post(m_job, std::move(function));
}

bool BackgroundJobBase::Context::call(std::function<void()> function) {
    if (!running())
        return false;
    // Shared with the posted call, which may run after this worker has stopped waiting.
    auto returned = std::make_shared<bool>(false);
    post([owner = &m_owner, returned, function = std::move(function)] {
        if (owner->m_stop.load())
            return;
        function();
        {
            const std::lock_guard lock(owner->m_mutex);
            *returned = true;
        }
        owner->m_changed.notify_all();
    });
    std::unique_lock lock(m_owner.m_mutex);
    m_owner.m_changed.wait(lock, [&] { return *returned || m_owner.m_stop.load(); });
    return *returned;
}

BackgroundJobBase::BackgroundJobBase(QObject* parent) : QObject(parent) {
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &BackgroundJobBase::refreshProgress);
}

BackgroundJobBase::~BackgroundJobBase() {
    requestStop();
    join();
}

bool BackgroundJobBase::launch(std::function<void(Context&)> work, std::function<void()> delivery) {
    if (m_active)
        return false;
    // A job ended by finish() may still be winding down its last post.
    join();
    m_active = true;
    const quint64 job = ++m_job;
    m_deliver = std::move(delivery);
    m_stop.store(false);
    m_refreshPending.store(false);
    m_maximum.store(0);
    m_position.store(0);
    m_status.clear();
    m_sinceRefresh.invalidate();
    m_worker = std::thread([this, job, work = std::move(work)] {
        Context context(*this, job);
        work(context);
        // Queued after everything the work posted: the result comes last.
        post(job, [this, job] { deliver(job); });
    });
    return true;
}

void BackgroundJobBase::post(quint64 job, std::function<void()> function) {
    // Queued to this object: dropped with it when it is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, job, function = std::move(function)] {
            if (current(job))
                function();
        },
        Qt::QueuedConnection);
}

void BackgroundJobBase::requestStop() {
    {
        // Under the lock, so that a worker about to wait in call() sees it or is woken.
        const std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_changed.notify_all();
    m_refreshTimer.stop();
}

void BackgroundJobBase::refreshProgress() {
    if (!m_active || m_stop.load()) {
        // After a stop the window shows its idle state; the job's last values are not wanted.
        m_refreshPending.store(false);
        return;
    }
    const qint64 wait = m_sinceRefresh.isValid() ? RefreshIntervalMs - m_sinceRefresh.elapsed() : 0;
    if (wait > 0) {
        // Too soon: shown when the interval is over; meanwhile the worker posts nothing more.
        if (!m_refreshTimer.isActive())
            m_refreshTimer.start(static_cast<int>(wait));
        return;
    }
    // Cleared before reading, so that a change made meanwhile asks again.
    m_refreshPending.store(false);
    m_sinceRefresh.start();
    QString status;
    {
        const std::lock_guard lock(m_mutex);
        status = m_status;
    }
    emit progressChanged(status, m_maximum.load(), m_position.load());
}

void BackgroundJobBase::deliver(quint64 job) {
    if (!current(job))
        return;
    join();
    m_active = false;
    m_refreshTimer.stop();
    // Taken first: the receiver may start the next job.
    if (auto delivery = std::exchange(m_deliver, nullptr))
        delivery();
}

void BackgroundJobBase::finish() {
    if (!m_active)
        return;
    requestStop();
    join();
    deliver(m_job);
}

void BackgroundJobBase::join() {
    if (m_worker.joinable())
        m_worker.join();
}
