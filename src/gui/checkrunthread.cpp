#include "checkrunthread.h"

#include "prompter.h"

// The run's progress on the worker: the job's, with the pump tap. While the BidFiles are
// imported the bar counts files (file i of n: i done), not the records of the file's tables,
// which would fill it once per table; before and after the import it shows what the run reports.
class CheckRunThread::WorkerProgress : public Progress {
public:
    WorkerProgress(BackgroundJobBase::Context& context, PumpTap tap)
        : m_context(context), m_tap(std::move(tap)) {}

    void setStatus(const QString& text) override { m_context.setStatus(text); }
    void setMaximum(qint64 maximum) override {
        if (!importing())
            m_context.setMaximum(maximum);
    }
    void setPosition(qint64 position) override {
        if (!importing())
            m_context.setPosition(position);
    }
    void pump() override {
        if (m_tap)
            m_tap(++m_pumps, m_file);
        m_context.pump();
    }
    bool running() const override { return m_context.running(); }

    // The file being imported (count once all are), for the bar and the pump tap.
    void setFile(qsizetype file, qsizetype count) {
        m_file = file;
        m_count = count;
        m_context.setMaximum(count);
        m_context.setPosition(file);
    }

private:
    bool importing() const { return m_file >= 0 && m_file < m_count; }

    BackgroundJobBase::Context& m_context;
    PumpTap m_tap;
    qint64 m_pumps = 0;
    qsizetype m_file = -1;
    qsizetype m_count = 0;
};

// The run's steps on the worker, re-emitted on the window's thread; its notices shown there by
// the window's prompter while the worker waits.
class CheckRunThread::WorkerEvents : public CheckRunEvents {
public:
    WorkerEvents(CheckRunThread& owner, BackgroundJobBase::Context& context,
                 WorkerProgress& progress)
        : m_owner(owner), m_context(context), m_progress(progress) {}

    void databaseReady(const QString& checkDatabase) override {
        m_context.post(
            [owner = &m_owner, checkDatabase] { emit owner->databaseReady(checkDatabase); });
    }
    void importing(qsizetype index, qsizetype count, const QString& bidFile) override {
        m_progress.setFile(index, count);
        m_count = count;
        m_context.post([owner = &m_owner, index, count, bidFile] {
            emit owner->importing(index, count, bidFile);
        });
    }
    void imported() override {
        m_progress.setFile(m_count, m_count);
        m_context.post([owner = &m_owner] { emit owner->imported(); });
    }
    void notice(const Notice& notice) override {
        m_context.call([prompter = &m_owner.m_prompter, notice] {
            prompter->tell(notice.icon, notice.title, notice.text);
        });
    }

private:
    CheckRunThread& m_owner;
    BackgroundJobBase::Context& m_context;
    WorkerProgress& m_progress;
    qsizetype m_count = 0;
};

CheckRunThread::CheckRunThread(Prompter& prompter, Decryptor& decryptor, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_decryptor(decryptor) {
    connect(&m_job, &BackgroundJobBase::progressChanged, this, &CheckRunThread::progressChanged);
}

CheckRunThread::~CheckRunThread() = default;

void CheckRunThread::start(CheckRunRequest request) {
    m_job.start(
        [this, tap = m_pumpTap, request = std::move(request)](BackgroundJobBase::Context& context) {
            WorkerProgress progress(context, tap);
            WorkerEvents events(*this, context, progress);
            return RunCheck(request, {progress, m_decryptor, events});
        },
        [this](CheckRunResult result) { emit ended(result); });
}
