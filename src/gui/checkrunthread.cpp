#include "checkrunthread.h"

#include "progress.h"
#include "prompter.h"

#include <QMetaObject>

// The run's progress on the worker: the latest values are kept here and the window is asked to
// look at them (once, until it has); a stop is the shared flag.
class CheckRunThread::WorkerProgress : public Progress {
public:
    explicit WorkerProgress(CheckRunThread& owner) : m_owner(owner) {}

    void setStatus(const QString& text) override {
        {
            const std::lock_guard lock(m_owner.m_mutex);
            if (m_owner.m_status == text)
                return;
            m_owner.m_status = text;
        }
        changed();
    }
    void setMaximum(qint64 maximum) override {
        if (m_owner.m_maximum.exchange(maximum, std::memory_order_relaxed) != maximum)
            changed();
    }
    void setPosition(qint64 position) override {
        if (m_owner.m_position.exchange(position, std::memory_order_relaxed) != position)
            changed();
    }
    void pump() override {
        if (m_owner.m_pumpTap)
            m_owner.m_pumpTap(++m_pumps, m_file);
    }
    bool running() const override { return !m_owner.m_stop.load(std::memory_order_relaxed); }

    // The file being imported, for the pump tap.
    void setFile(qsizetype file) { m_file = file; }

private:
    void changed() {
        if (!m_owner.m_refreshPending.exchange(true))
            m_owner.post([owner = &m_owner] { owner->refreshProgress(); });
    }

    CheckRunThread& m_owner;
    qint64 m_pumps = 0;
    qsizetype m_file = -1;
};

struct CheckRunThread::PendingPrompt {
    PromptIcon icon;
    PromptButtons buttons;
    QString title;
    QString text;
    PromptAnswer answer = PromptAnswer::Ok;
    bool answered = false;
};

// The run's notices on the worker: asked on the window's thread, the worker waiting for the
// answer or for a stop.
class CheckRunThread::WorkerPrompter : public Prompter {
public:
    explicit WorkerPrompter(CheckRunThread& owner) : m_owner(owner) {}

    PromptAnswer prompt(PromptIcon icon, PromptButtons buttons, const QString& title,
                        const QString& text) override {
        if (m_owner.m_stop.load())
            return PromptAnswer::Ok;
        auto pending = std::make_shared<PendingPrompt>(PendingPrompt{icon, buttons, title, text});
        m_owner.post([owner = &m_owner, pending] { owner->answer(pending); });
        std::unique_lock lock(m_owner.m_mutex);
        m_owner.m_answered.wait(lock, [&] { return pending->answered || m_owner.m_stop.load(); });
        return pending->answered ? pending->answer : PromptAnswer::Ok;
    }

private:
    CheckRunThread& m_owner;
};

// The run's steps on the worker, re-emitted on the window's thread.
class CheckRunThread::WorkerEvents : public CheckRunEvents {
public:
    WorkerEvents(CheckRunThread& owner, WorkerProgress& progress)
        : m_owner(owner), m_progress(progress) {}

    void databaseReady(const QString& checkDatabase) override {
        m_owner.post(
            [owner = &m_owner, checkDatabase] { emit owner->databaseReady(checkDatabase); });
    }
    void importing(qsizetype index, qsizetype count, const QString& bidFile) override {
        m_progress.setFile(index);
        m_count = count;
        m_owner.post([owner = &m_owner, index, count, bidFile] {
            emit owner->importing(index, count, bidFile);
        });
    }
    void imported() override {
        m_progress.setFile(m_count);
        m_owner.post([owner = &m_owner] { emit owner->imported(); });
    }
    void notice(const Notice& notice) override {
        m_prompter.tell(notice.icon, notice.title, notice.text);
    }

private:
    CheckRunThread& m_owner;
    WorkerProgress& m_progress;
    WorkerPrompter m_prompter{m_owner};
    qsizetype m_count = 0;
};

CheckRunThread::CheckRunThread(Prompter& prompter, Decryptor& decryptor, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_decryptor(decryptor) {
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CheckRunThread::refreshProgress);
}

CheckRunThread::~CheckRunThread() {
    requestStop();
    join();
}

void CheckRunThread::start(CheckRunRequest request) {
    if (m_active)
        return;
    join();
    m_active = true;
    const quint64 run = ++m_run;
    m_stop.store(false);
    m_refreshPending.store(false);
    m_maximum.store(0);
    m_position.store(0);
    m_status.clear();
    m_result.reset();
    m_sinceRefresh.invalidate();
    m_worker = std::thread([this, run, request = std::move(request)] {
        WorkerProgress progress(*this);
        WorkerEvents events(*this, progress);
        m_result = RunCheck(request, {progress, m_decryptor, events});
        post([this, run] { deliver(run); });
    });
}

void CheckRunThread::post(std::function<void()> function) {
    const quint64 run = m_run;
    QMetaObject::invokeMethod(
        this,
        [this, run, function = std::move(function)] {
            if (current(run))
                function();
        },
        Qt::QueuedConnection);
}

void CheckRunThread::requestStop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_answered.notify_all();
    m_refreshTimer.stop();
}

void CheckRunThread::refreshProgress() {
    if (!m_active || m_stop.load()) {
        // After a stop the window shows its idle state; the run's last values are not wanted.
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

void CheckRunThread::answer(const std::shared_ptr<PendingPrompt>& prompt) {
    // A stop has released the worker already; nothing more is asked.
    if (m_stop.load())
        return;
    const PromptAnswer answer =
        m_prompter.prompt(prompt->icon, prompt->buttons, prompt->title, prompt->text);
    {
        const std::lock_guard lock(m_mutex);
        prompt->answer = answer;
        prompt->answered = true;
    }
    m_answered.notify_all();
}

void CheckRunThread::deliver(quint64 run) {
    if (!current(run))
        return;
    join();
    m_active = false;
    m_refreshTimer.stop();
    const CheckRunResult result = m_result.value_or(CheckRunResult{});
    emit ended(result);
}

void CheckRunThread::finish() {
    if (!m_active)
        return;
    join();
    deliver(m_run);
}

void CheckRunThread::join() {
    if (m_worker.joinable())
        m_worker.join();
}
