#pragma once

#include "progress.h"

#include <algorithm>

// One phase of longer work as a stretch of the whole's bar: the phase's positions, of the
// maximum it sets, are drawn from `first` over `span` of the whole's steps. Status, pump and
// the run flag are the whole's.
class SpanProgress : public Progress {
public:
    SpanProgress(Progress& whole, qint64 first, qint64 span)
        : m_whole(whole), m_first(first), m_span(span) {}
    void setStatus(const QString& text) override { m_whole.setStatus(text); }
    void setMaximum(qint64 maximum) override { m_maximum = maximum; }
    void setPosition(qint64 position) override {
        const qint64 part = m_maximum > 0 ? std::clamp<qint64>(position, 0, m_maximum) : 0;
        m_whole.setPosition(m_first + (m_maximum > 0 ? part * m_span / m_maximum : 0));
    }
    void pump() override { m_whole.pump(); }
    bool running() const override { return m_whole.running(); }

private:
    Progress& m_whole;
    qint64 m_first;
    qint64 m_span;
    qint64 m_maximum = 0;
};

// How far into `span` steps work has come that looked at its progress `looks` times, when
// about `expected` looks were foreseen: straight to nine tenths at the foreseen count, then
// ever slower towards the end, so a low guess still moves the bar and never fills it.
inline qint64 EstimatedPosition(qint64 looks, qint64 expected, qint64 span) {
    if (looks <= 0 || span <= 0)
        return 0;
    expected = std::max<qint64>(expected, 1);
    const double done = looks <= expected ? 0.9 * double(looks) / double(expected)
                                          : 0.9 + 0.1 * (1.0 - double(expected) / double(looks));
    return std::min<qint64>(span - 1, qint64(done * double(span)));
}

// Work that looks at its progress every so often without knowing how far it is: each pump
// moves the bar from `first` towards `first + span` by EstimatedPosition. Everything else is
// passed through.
class LookingProgress : public Progress {
public:
    LookingProgress(Progress& whole, qint64 first, qint64 span, qint64 expectedLooks)
        : m_whole(whole), m_first(first), m_span(span), m_expected(expectedLooks) {}
    void setStatus(const QString& text) override { m_whole.setStatus(text); }
    void setMaximum(qint64) override {}
    void setPosition(qint64) override {}
    void pump() override {
        m_whole.setPosition(m_first + EstimatedPosition(++m_looks, m_expected, m_span));
        m_whole.pump();
    }
    bool running() const override { return m_whole.running(); }

private:
    Progress& m_whole;
    qint64 m_first;
    qint64 m_span;
    qint64 m_expected;
    qint64 m_looks = 0;
};
