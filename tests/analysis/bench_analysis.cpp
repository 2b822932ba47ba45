// Times the five analyses across bids on a copy of a CheckDatabase, phase by phase:
//   build/tests/bench_analysis DATABASE
// (a database made by `veredo-cli check --out`, e.g. of the benchmark tender).

#include "analysiswriter.h"
#include "arithmeticanalysis.h"
#include "biddata.h"
#include "billkeys.h"
#include "connection.h"
#include "crossanalyses.h"
#include "feerateanalysis.h"
#include "identicalprices.h"
#include "majorityanalysis.h"
#include "progress.h"
#include "unbalancedprices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>

namespace {

// Milliseconds of processor time this process has used.
double cpuMs() {
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of every thread in the process, so the
    // figure can exceed the wall time when work runs on several threads.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // A wrong argument count exits with 2; every other failure below exits with 1.
    if (app.arguments().size() != 2) {
        out << "usage: bench_analysis DATABASE" << Qt::endl;
        return 2;
    }
    // The timings run on a copy in a temporary folder, so the given database is never opened; the
    // folder and the copy go away when dir is destroyed at the end of main.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    if (!QFile::copy(app.arguments().at(1), copy)) {
        out << "cannot copy the database" << Qt::endl;
        return 1;
    }
    SilentProgress progress;
    // Wall time since the timer's start, and the processor time since the last call.
    double cpuMark = cpuMs();
    // Each call reports two figures: the wall time since t was started or restarted, and the
    // processor time since the previous call. It then moves cpuMark on, so every phase must
    // restart t just before it starts and call ms(t) right after it ends.
    auto ms = [&cpuMark](QElapsedTimer& t) {
        const double cpu = cpuMs();
        const QString text = QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 1) +
                             QStringLiteral(" ms (processor ") +
                             QString::number(cpu - cpuMark, 'f', 1) + QStringLiteral(")");
        cpuMark = cpu;
        return text;
    };

    Connection connection;
    if (!connection.open(copy))
        return 1;
    QElapsedTimer t;
    t.start();
    // The processor mark is reset here so that opening the connection is not counted in the load.
    cpuMark = cpuMs();
    BidData data;
    QString error;
    if (!LoadBidData(connection, data, progress, error)) {
        out << "load failed: " << error << Qt::endl;
        return 1;
    }
    out << "load " << ms(t) << ": " << data.bidCount() << " bids, " << data.items.size()
        << " items, " << data.measures.size() << " measures" << Qt::endl;
    t.restart();
    const auto keys = GroupBillItems(data);
    // The keys and the units of each bid are computed once here and then shared by the majority
    // and fee-rate analyses.
    const auto has = data.unitsOfBids();
    out << "group " << ms(t) << ": " << keys.size() << " keys" << Qt::endl;
    t.restart();
    const auto arithmetic = ArithmeticAnalysis(data);
    out << "arithmetic " << ms(t) << ": " << arithmetic.size() << Qt::endl;
    t.restart();
    const auto majority = MajorityAnalysis(data, keys, has);
    out << "majority " << ms(t) << ": " << majority.size() << Qt::endl;
    t.restart();
    const auto deviations = UnbalancedPrices(data, keys, 30);
    out << "deviations " << ms(t) << ": " << deviations.size() << Qt::endl;
    t.restart();
    // This takes the arithmetic and majority results, so those two must run first.
    const auto pairs = IdenticalPrices(data, keys, arithmetic, majority, 30);
    out << "pairs " << ms(t) << ": " << pairs.size() << Qt::endl;
    t.restart();
    const auto rates = FeeRateAnalysis(data, has);
    out << "fee rates " << ms(t) << ": " << rates.size() << Qt::endl;
    // RunCrossAnalyses gets only the path and opens the database itself, so this connection is
    // closed first.
    connection.close();

    // Each of the two runs takes its own processor baseline in cpu instead of going through
    // cpuMark.
    for (int run = 0; run < 2; ++run) {
        t.restart();
        const double cpu = cpuMs();
        // These are the default thresholds and the same silent progress as above.
        const CrossAnalysisResult result = RunCrossAnalyses(copy, AnalysisThresholds{}, progress);
        out << "RunCrossAnalyses " << double(t.nsecsElapsed()) / 1e6 << " ms (processor "
            << QString::number(cpuMs() - cpu, 'f', 1) << "):";
        for (qint64 count : result.counts)
            out << ' ' << count;
        // When the outcome did not finish, the counts are followed by a marker.
        out << (result.outcome.isFinished() ? "" : " (not analysed)") << Qt::endl;
    }
    return 0;
}
