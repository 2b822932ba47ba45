#pragma once

#include "prompter.h"

#include <QList>
#include <QString>

#include <utility>

// A message for the reviewer, as a value: the window shows it as a message box, the command line
// as "title text" on stderr. Core code never shows one itself; it hands it back in an Outcome.
struct Notice {
    PromptIcon icon = PromptIcon::Question;
    QString title;
    QString text;

    bool operator==(const Notice&) const = default;
};

// How a piece of work ended, as a value: finished, stopped at the reviewer's request, or failed
// with the reason in the reviewer's words; plus the notices raised on the way, in the order they
// were raised (they do not end the work: a bid imported only in part, rows the database refused).
// The import, database creation, file selection, the analyses, loading, saving and exporting
// return it, alone or as the `outcome` member of a result that carries more.
class Outcome {
public:
    enum class Status : quint8 { Finished, Stopped, Failed };

    Outcome() = default;
    static Outcome finished() { return Outcome(); }
    static Outcome stopped() {
        Outcome o;
        o.m_status = Status::Stopped;
        return o;
    }
    static Outcome failed(Notice reason) {
        Outcome o;
        o.m_status = Status::Failed;
        o.m_reason = std::move(reason);
        return o;
    }
    static Outcome failed(PromptIcon icon, QString title, QString text) {
        return failed(Notice{icon, std::move(title), std::move(text)});
    }

    Status status() const { return m_status; }
    bool isFinished() const { return m_status == Status::Finished; }
    bool isStopped() const { return m_status == Status::Stopped; }
    bool isFailed() const { return m_status == Status::Failed; }

    // Failed: why, in the reviewer's words (empty otherwise).
    const Notice& reason() const { return m_reason; }

    // The notices raised on the way, oldest first.
    const QList<Notice>& notices() const { return m_notices; }
    void notify(Notice notice) { m_notices.append(std::move(notice)); }
    void notify(PromptIcon icon, QString title, QString text) {
        m_notices.append(Notice{icon, std::move(title), std::move(text)});
    }

    // Ends this outcome as stopped or failed; the notices raised so far are kept.
    void stop() { m_status = Status::Stopped; }
    void fail(Notice reason) {
        m_status = Status::Failed;
        m_reason = std::move(reason);
    }

    // Takes over the status and reason of `later` when this one has finished, and appends its
    // notices after this one's: the outcome of two steps run one after the other.
    void absorb(Outcome later) {
        m_notices.append(std::move(later.m_notices));
        if (m_status == Status::Finished) {
            m_status = later.m_status;
            m_reason = std::move(later.m_reason);
        }
    }

    // Hands the notices over (to the front end, or on to an outer outcome) and forgets them.
    QList<Notice> takeNotices() { return std::exchange(m_notices, {}); }

private:
    Status m_status = Status::Finished;
    Notice m_reason;
    QList<Notice> m_notices;
};

// Shows an outcome as the front ends do: its notices in order, then the reason of a failure.
inline void ShowOutcome(const Outcome& outcome, Prompter& prompter) {
    for (const Notice& notice : outcome.notices())
        prompter.tell(notice.icon, notice.title, notice.text);
    if (outcome.isFailed())
        prompter.tell(outcome.reason().icon, outcome.reason().title, outcome.reason().text);
}
