// The window's check run on its worker thread: the run's steps and notices reach the window's
// thread in order, a stop releases a worker waiting for an answer, and every run ends with
// exactly one result.

#include "bidfilebuilder.h"
#include "bidfixtures.h"
#include "checkrun.h"
#include "checkrunthread.h"
#include "decryptor.h"
#include "prompter.h"
#include "testfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <thread>

#include <QThread>

#include <atomic>
#include <functional>

namespace {

QByteArray bid(const QString& bidder, bool enciphered = false) {
    return BidFileBuilder::build(BidFixtures::smallBid(bidder, QStringLiteral("3.50")),
                                 {.encipherAll = enciphered});
}

// A program folder (with the stand-in decryption library) and three small bids.
struct Fixture {
    Fixture() : decryptor(folder.programFolder().dataFile(QStringLiteral("libdevoduv.so"))) {
        QFile::copy(QStringLiteral(VEREDO_STANDIN_LIBRARY),
                    folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
        for (const QString& bidder : bidders)
            files << folder.write(QStringLiteral("bids/") + bidder + QStringLiteral(".bsj"),
                                  bid(bidder));
        request.bidFiles = files;
        request.programFolder = folder.programFolder();
    }

    QStringList madeDatabases() const {
        return QDir(folder.programFolder().databaseFolder()).entryList(QDir::Files);
    }

    TestFolder folder;
    Decryptor decryptor;
    const QStringList bidders{QStringLiteral("甲公司"), QStringLiteral("乙公司"),
                              QStringLiteral("丙公司")};
    QStringList files;
    CheckRunRequest request;
};

// Answers every notice with Ok.
class SilentPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon, PromptButtons, const QString&, const QString&) override {
        return PromptAnswer::Ok;
    }
};

} // namespace

class TestCheckRunThread : public QObject {
    Q_OBJECT
private slots:
    void workerReportsInOrderAndWaitsForAnswers();
    void stopReleasesAWorkerWaitingForAnAnswer();
    void stopDuringTheRunEndsItOnce_data();
    void stopDuringTheRunEndsItOnce();
    void destroyedDuringTheRunEndsItSilently();
    void barCountsFilesDuringTheImport();
    void runStepsThroughChecksAndAnalyses();
};

// On a worker thread the run's steps and notices reach the window's thread in the order they
// happened, and the worker goes on only after a notice has been answered.
void TestCheckRunThread::workerReportsInOrderAndWaitsForAnswers() {
    Fixture f;
    // The second bid holds no bid data: a notice after it is written.
    f.folder.write(QStringLiteral("bids/乙公司.bsj"),
                   QByteArray("a letter, not a bid\r\n").repeated(20));

    QStringList order;
    class AnsweringPrompter : public Prompter {
    public:
        explicit AnsweringPrompter(QStringList& order) : m_order(order) {}
        PromptAnswer prompt(PromptIcon, PromptButtons, const QString&,
                            const QString& text) override {
            m_order << QStringLiteral("notice ") + text.left(8);
            // The worker waits meanwhile: events still being handled here do not advance it.
            QTest::qWait(50);
            m_order << QStringLiteral("answered");
            return PromptAnswer::Ok;
        }

    private:
        QStringList& m_order;
    } prompter(order);
    CheckRunThread run(prompter, f.decryptor);
    QObject::connect(&run, &CheckRunThread::importing, &run,
                     [&](qsizetype index, qsizetype count, const QString&) {
                         order << QStringLiteral("file %1/%2").arg(index + 1).arg(count);
                     });
    QObject::connect(&run, &CheckRunThread::imported, &run,
                     [&] { order << QStringLiteral("imported"); });
    int ends = 0;
    CheckRunResult result;
    QObject::connect(&run, &CheckRunThread::ended, &run, [&](const CheckRunResult& r) {
        ++ends;
        result = r;
        order << QStringLiteral("ended");
    });
    run.start(f.request);
    QVERIFY(run.active());
    QVERIFY(QTest::qWaitFor([&] { return !run.active(); }, 60000));

    QCOMPARE(ends, 1);
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Finished);
    QCOMPARE(order, (QStringList{QStringLiteral("file 1/3"), QStringLiteral("file 2/3"),
                                 QStringLiteral("notice 文件 乙公司.b"), QStringLiteral("answered"),
                                 QStringLiteral("file 3/3"), QStringLiteral("imported"),
                                 QStringLiteral("ended")}));
}

// Closing the window while a notice of the run is shown: the stop releases the worker that
// waits for the answer, and waiting for the run's end returns.
void TestCheckRunThread::stopReleasesAWorkerWaitingForAnAnswer() {
    Fixture f;
    // Enciphered, and no decryption library: a notice while the first file is read.
    QFile::remove(f.folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    f.folder.write(QStringLiteral("bids/甲公司.bsj"), bid(QStringLiteral("甲公司"), true));

    Decryptor decryptor(f.folder.programFolder().dataFile(QStringLiteral("libdevoduv.so")));
    CheckRunThread* running = nullptr;
    int asked = 0;
    class StoppingPrompter : public Prompter {
    public:
        std::function<void()> onPrompt;
        PromptAnswer prompt(PromptIcon, PromptButtons, const QString&, const QString&) override {
            onPrompt();
            return PromptAnswer::Ok;
        }
    } prompter;
    int ends = 0;
    CheckRunResult result;
    prompter.onPrompt = [&] {
        ++asked;
        running->requestStop();
        running->finish();
    };
    CheckRunThread run(prompter, decryptor);
    running = &run;
    QObject::connect(&run, &CheckRunThread::ended, &run, [&](const CheckRunResult& r) {
        ++ends;
        result = r;
    });
    run.start(f.request);
    QVERIFY(QTest::qWaitFor([&] { return !run.active(); }, 60000));
    QTest::qWait(20);

    QCOMPARE(asked, 1);
    QCOMPARE(ends, 1);
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Stopped);
    QCOMPARE(f.madeDatabases(), QStringList());
}

// Wherever the stop lands (before the first file, in the import, in the checks) the run ends
// as stopped, once, and leaves no database behind; progress stops with it.
void TestCheckRunThread::stopDuringTheRunEndsItOnce_data() {
    QTest::addColumn<int>("file"); // -1: before the first file; 3: during the checks
    QTest::addColumn<int>("pump");
    QTest::newRow("at once") << -1 << 0;
    QTest::newRow("first file") << 0 << 3;
    QTest::newRow("last file") << 2 << 5;
    QTest::newRow("during the checks") << 3 << 1;
}

void TestCheckRunThread::stopDuringTheRunEndsItOnce() {
    QFETCH(int, file);
    QFETCH(int, pump);
    Fixture f;
    SilentPrompter prompter;
    std::atomic_bool reached{false};
    CheckRunThread run(prompter, f.decryptor);
    run.setPumpTap(
        [&, inFile = qint64(0), lastFile = qsizetype(-2)](qint64, qsizetype current) mutable {
            inFile = current == lastFile ? inFile + 1 : 1;
            lastFile = current;
            if (current == file && inFile == pump && !reached.exchange(true)) {
                // Held here until the window's thread has asked for the stop.
                while (!run.stopRequested())
                    QThread::msleep(1);
            }
        });
    QList<CheckRunResult::Outcome> ended;
    QObject::connect(&run, &CheckRunThread::ended,
                     [&](const CheckRunResult& result) { ended.append(result.outcome); });
    QSignalSpy progress(&run, &CheckRunThread::progressChanged);
    run.start(f.request);
    if (file < 0)
        run.requestStop();
    else
        QVERIFY(QTest::qWaitFor([&] { return reached.load(); }, 60000));
    run.requestStop();
    QVERIFY(!run.running());
    QVERIFY(run.active());
    const qsizetype progressAtStop = progress.size();
    QVERIFY(QTest::qWaitFor([&] { return !run.active(); }, 60000));
    QTest::qWait(50);

    QCOMPARE(ended, QList<CheckRunResult::Outcome>{CheckRunResult::Outcome::Stopped});
    QCOMPARE(progress.size(), progressAtStop);
    QCOMPARE(f.madeDatabases(), QStringList());
    // finish() after the end has nothing more to deliver.
    run.finish();
    QCOMPARE(ended.size(), 1);
}

// Destroying the run while it works stops it and waits for its worker; no end is reported.
void TestCheckRunThread::destroyedDuringTheRunEndsItSilently() {
    Fixture f;
    SilentPrompter prompter;
    int ends = 0;
    std::atomic_bool reached{false};
    {
        CheckRunThread run(prompter, f.decryptor);
        // The worker is held at its fifth pump until the destruction asks it to stop, so the
        // small run cannot finish in between.
        run.setPumpTap([&](qint64 k, qsizetype) {
            if (k != 5)
                return;
            reached = true;
            QDeadlineTimer deadline(10000);
            while (!run.stopRequested() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        QObject::connect(&run, &CheckRunThread::ended, [&] { ++ends; });
        run.start(f.request);
        QVERIFY(QTest::qWaitFor([&] { return reached.load(); }, 60000));
    }
    QTest::qWait(50);
    QCOMPARE(ends, 0);
    QCOMPARE(f.madeDatabases(), QStringList());
}

// While the files are imported the bar counts files done of all (a file's tables would fill it
// once per table): the worker is held in each file until the window's thread has seen the bar.
void TestCheckRunThread::barCountsFilesDuringTheImport() {
    Fixture f;
    SilentPrompter prompter;
    CheckRunThread run(prompter, f.decryptor);
    qint64 maximum = -1;
    qint64 position = -1;
    QList<QPair<qint64, qint64>> seen; // (maximum, position) in the middle of each file
    QObject::connect(&run, &CheckRunThread::progressChanged,
                     [&](const QString&, qint64 max, qint64 pos) {
                         maximum = max;
                         position = pos;
                     });
    std::atomic_int held{-1};
    run.setPumpTap(
        [&, inFile = qint64(0), lastFile = qsizetype(-2)](qint64, qsizetype current) mutable {
            inFile = current == lastFile ? inFile + 1 : 1;
            lastFile = current;
            if (current < 0 || current >= f.files.size() || inFile != 3)
                return;
            held = int(current);
            while (held.load() >= 0 && !run.stopRequested())
                QThread::msleep(1);
        });
    run.start(f.request);
    for (int k = 0; k < f.files.size(); ++k) {
        QVERIFY(QTest::qWaitFor([&] { return held.load() == k; }, 60000));
        // What the window shows once the worker's latest values have arrived.
        QTest::qWaitFor([&] { return maximum == f.files.size() && position == k; }, 3000);
        seen.append({maximum, position});
        held = -1;
    }
    QVERIFY(QTest::qWaitFor([&] { return !run.active(); }, 60000));

    const qint64 n = f.files.size();
    QCOMPARE(seen, (QList<QPair<qint64, qint64>>{{n, 0}, {n, 1}, {n, 2}}));
}

// After the import the run reports its progress in steps: the seven checks, then the five
// analyses across bids, of twelve steps of a hundred places each; the bar moves within them,
// never backwards, and is full at the end.
void TestCheckRunThread::runStepsThroughChecksAndAnalyses() {
    Fixture f;
    class Recording : public Progress {
    public:
        bool imported = false;
        qint64 maximum = 0;
        QList<QPair<qint64, qint64>> steps; // (maximum, position) after the import
        void setStatus(const QString&) override {}
        void setMaximum(qint64 value) override { maximum = value; }
        void setPosition(qint64 value) override {
            if (imported)
                steps.append({maximum, value});
        }
        void pump() override {}
        bool running() const override { return true; }
    } progress;
    class Events : public CheckRunEvents {
    public:
        explicit Events(Recording& progress) : m_progress(progress) {}
        void databaseReady(const QString&) override {}
        void importing(qsizetype, qsizetype, const QString&) override {}
        void imported() override { m_progress.imported = true; }
        void notice(const Notice&) override {}

    private:
        Recording& m_progress;
    } events(progress);

    const CheckRunResult result = RunCheck(f.request, {progress, f.decryptor, events});
    QCOMPARE(result.outcome, CheckRunResult::Outcome::Finished);

    QVERIFY(!progress.steps.isEmpty());
    QCOMPARE(progress.steps.first(), (QPair<qint64, qint64>{1200, 0}));
    QCOMPARE(progress.steps.last(), (QPair<qint64, qint64>{1200, 1200}));
    QList<qint64> positions;
    for (const auto& [maximum, position] : std::as_const(progress.steps)) {
        QCOMPARE(maximum, 1200);
        if (!positions.isEmpty())
            QVERIFY2(position >= positions.last(), qPrintable(QString::number(position)));
        if (positions.isEmpty() || positions.last() != position)
            positions.append(position);
    }
    // The checks end at seven twelfths; the analyses take more places than their five steps.
    QVERIFY(positions.contains(700));
    const auto analyses = std::count_if(positions.begin(), positions.end(),
                                        [](qint64 position) { return position > 700; });
    QVERIFY2(analyses > 5, qPrintable(QString::number(analyses)));
}

QTEST_GUILESS_MAIN(TestCheckRunThread)
#include "tst_checkrunthread.moc"
