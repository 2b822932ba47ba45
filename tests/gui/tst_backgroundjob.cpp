// The windows' background job: one result per job (also after a stop, never after the job's
// object is gone), progress coalesced onto the window's thread, posts in order, and a worker
// waiting for the window released by a stop.

#include "backgroundjob.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

struct Ended {
    int value = 0;
    bool stopped = false;
    QThread* thread = nullptr;
};

// Counts up to `steps`, reporting each step; ends early once a stop was asked for.
Ended count(BackgroundJobBase::Context& context, int steps, std::atomic_int& reached) {
    context.setStatus(QStringLiteral("计数"));
    context.setMaximum(steps);
    int k = 0;
    for (; k < steps && context.running(); ++k) {
        context.setPosition(k + 1);
        reached = k + 1;
        QThread::usleep(100);
    }
    return {k, !context.running(), nullptr};
}

} // namespace

class TestBackgroundJob : public QObject {
    Q_OBJECT
private slots:
    void finishedJobDeliversOnceOnTheWindowsThread();
    void stopDeliversExactlyOneResult_data();
    void stopDeliversExactlyOneResult();
    void destroyedJobDeliversNothing();
    void postsArriveInOrderBeforeTheResult();
    void callRunsOnTheWindowsThreadAndWaits();
    void stopReleasesAWorkerWaitingInCall();
    void secondStartWhileActiveIsRefused();
};

void TestBackgroundJob::finishedJobDeliversOnceOnTheWindowsThread() {
    BackgroundJob<Ended> job;
    QSignalSpy progress(&job, &BackgroundJobBase::progressChanged);
    std::atomic_int reached{0};
    QList<Ended> results;
    QVERIFY(job.start(
        [&](BackgroundJobBase::Context& context) { return count(context, 2000, reached); },
        [&](Ended ended) {
            ended.thread = QThread::currentThread();
            results.append(ended);
        }));
    QVERIFY(job.active());
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));
    QTest::qWait(BackgroundJobBase::RefreshIntervalMs * 2);

    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().value, 2000);
    QVERIFY(!results.first().stopped);
    QCOMPARE(results.first().thread, QThread::currentThread());
    // Thousands of updates arrive as a few refreshes, each with the values of its moment.
    QVERIFY(!progress.isEmpty());
    QVERIFY(progress.size() < 100);
    for (const QList<QVariant>& refresh : progress) {
        QCOMPARE(refresh.at(0).toString(), QStringLiteral("计数"));
        QCOMPARE(refresh.at(1).toLongLong(), 2000);
        QVERIFY(refresh.at(2).toLongLong() <= 2000);
    }
}

void TestBackgroundJob::stopDeliversExactlyOneResult_data() {
    QTest::addColumn<int>("stopAfter"); // steps reached before the stop; 0: at once
    QTest::addColumn<bool>("finish");   // finish() (stop, wait, deliver now) instead of a stop
    QTest::newRow("stop at once") << 0 << false;
    QTest::newRow("stop midway") << 50 << false;
    QTest::newRow("finish at once") << 0 << true;
    QTest::newRow("finish midway") << 50 << true;
}

void TestBackgroundJob::stopDeliversExactlyOneResult() {
    QFETCH(int, stopAfter);
    QFETCH(bool, finish);
    BackgroundJob<Ended> job;
    QSignalSpy progress(&job, &BackgroundJobBase::progressChanged);
    std::atomic_int reached{0};
    QList<Ended> results;
    job.start(
        [&](BackgroundJobBase::Context& context) { return count(context, 1'000'000, reached); },
        [&](Ended ended) { results.append(ended); });
    if (stopAfter > 0)
        QVERIFY(QTest::qWaitFor([&] { return reached.load() >= stopAfter; }, 30000));
    if (finish) {
        job.finish();
        QCOMPARE(results.size(), 1);
        QVERIFY(!job.active());
    } else {
        job.requestStop();
        QVERIFY(job.stopRequested());
        QVERIFY(job.active());
        QVERIFY(results.isEmpty());
    }
    const qsizetype refreshes = progress.size();
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));
    QTest::qWait(BackgroundJobBase::RefreshIntervalMs * 2);

    QCOMPARE(results.size(), 1);
    QVERIFY(results.first().stopped);
    QVERIFY(results.first().value < 1'000'000);
    // No progress once stopped.
    QCOMPARE(progress.size(), refreshes);
    // Nothing more to deliver.
    job.finish();
    QCOMPARE(results.size(), 1);
}

void TestBackgroundJob::destroyedJobDeliversNothing() {
    std::atomic_int reached{0};
    std::atomic_bool sawStop{false};
    int results = 0;
    {
        BackgroundJob<Ended> job;
        job.start(
            [&](BackgroundJobBase::Context& context) {
                Ended ended = count(context, 1'000'000, reached);
                sawStop = ended.stopped;
                // A post after the stop: dropped with the object.
                context.post([&results] { ++results; });
                return ended;
            },
            [&](Ended) { ++results; });
        QVERIFY(QTest::qWaitFor([&] { return reached.load() >= 10; }, 30000));
    }
    // The destructor stopped the work and waited for it.
    QVERIFY(sawStop);
    QTest::qWait(50);
    QCOMPARE(results, 0);
}

void TestBackgroundJob::postsArriveInOrderBeforeTheResult() {
    BackgroundJob<int> job;
    QStringList order;
    job.start(
        [&](BackgroundJobBase::Context& context) {
            for (int k = 1; k <= 100; ++k)
                context.post([&order, k] { order << QString::number(k); });
            return 7;
        },
        [&](int result) { order << QStringLiteral("result %1").arg(result); });
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));

    QStringList expected;
    for (int k = 1; k <= 100; ++k)
        expected << QString::number(k);
    expected << QStringLiteral("result 7");
    QCOMPARE(order, expected);
}

void TestBackgroundJob::callRunsOnTheWindowsThreadAndWaits() {
    BackgroundJob<QStringList> job;
    QThread* const window = QThread::currentThread();
    QStringList steps; // window's thread only
    QStringList result;
    job.start(
        [&](BackgroundJobBase::Context& context) {
            QStringList seen;
            for (int k = 1; k <= 3; ++k) {
                bool onWindow = false;
                const bool answered = context.call([&, k] {
                    onWindow = QThread::currentThread() == window;
                    // The worker waits meanwhile: events handled here do not advance it.
                    QTest::qWait(20);
                    steps << QStringLiteral("asked %1").arg(k);
                });
                seen << QStringLiteral("%1 %2 %3").arg(k).arg(answered).arg(onWindow);
            }
            return seen;
        },
        [&](QStringList seen) { result = seen; });
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));

    QCOMPARE(steps, (QStringList{QStringLiteral("asked 1"), QStringLiteral("asked 2"),
                                 QStringLiteral("asked 3")}));
    QCOMPARE(result, (QStringList{QStringLiteral("1 1 1"), QStringLiteral("2 1 1"),
                                  QStringLiteral("3 1 1")}));
}

// A stop while the window is answering (a message box open when the window is closed) lets the
// worker go on; nothing more is asked after it, and the job still ends with one result.
void TestBackgroundJob::stopReleasesAWorkerWaitingInCall() {
    BackgroundJob<QList<bool>> job;
    int asked = 0;
    QList<QList<bool>> results;
    job.start(
        [&](BackgroundJobBase::Context& context) {
            QList<bool> answers;
            for (int k = 0; k < 3; ++k)
                answers << context.call([&] {
                    ++asked;
                    job.requestStop();
                    // The window stays busy a while: the worker has not waited for it.
                    QTest::qWait(20);
                });
            return answers;
        },
        [&](QList<bool> answers) { results << answers; });
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));
    QTest::qWait(20);

    QCOMPARE(asked, 1);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first(), (QList<bool>{false, false, false}));
}

void TestBackgroundJob::secondStartWhileActiveIsRefused() {
    BackgroundJob<int> job;
    std::atomic_bool release{false};
    QList<int> results;
    QVERIFY(job.start(
        [&](BackgroundJobBase::Context&) {
            while (!release)
                QThread::msleep(1);
            return 1;
        },
        [&](int result) { results << result; }));
    QVERIFY(!job.start([](BackgroundJobBase::Context&) { return 2; },
                       [&](int result) { results << result; }));
    release = true;
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));
    // A new job once the first has delivered.
    QVERIFY(job.start([](BackgroundJobBase::Context&) { return 3; },
                      [&](int result) { results << result; }));
    QVERIFY(QTest::qWaitFor([&] { return !job.active(); }, 30000));
    QCOMPARE(results, (QList<int>{1, 3}));
}

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "tst_backgroundjob.moc"
