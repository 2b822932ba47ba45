// The export of a CheckDatabase's reports, timed:
//   xls_bench DB.mdb OUT.xls|OUT.xlsx [TEMPLATE]
// Loads the reports as the browser does (price tolerance 0.50, narrowing and colouring), then
// exports them. Prints, tab-separated: the data rows of every tab, then "load seconds",
// "export seconds", "rss after load MB" and "peak rss MB" lines, and the exported file's size.

#include "exportreports.h"
#include "loadcheckdatabase.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <sys/resource.h>

namespace {

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: xls_bench DB.mdb OUT.xls|OUT.xlsx [TEMPLATE]\n");
        return 2;
    }
    const QString database = QFile::decodeName(argv[1]);
    const QString target = QFile::decodeName(argv[2]);
    const QString templatePath = argc > 3
                                     ? QFile::decodeName(argv[3])
                                     : QStringLiteral(VEREDO_BUILD_DIR "/bin/data/excel01.dat");

    SilentProgress progress;
    ReportBook book;
    QElapsedTimer timer;
    timer.start();
    BuildReportTabs(book);
    const LoadResult loaded = LoadCheckDatabase(book, database, 0.5f, progress);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    if (!loaded.loaded()) {
        std::fprintf(stderr, "xls_bench: %s\n",
                     loaded.outcome.reason().text.toLocal8Bit().constData());
        return 1;
    }
    const double loadedMegabytes = residentMegabytes();
    for (int t = 0; t < book.tabCount(); ++t)
        std::printf("%d-%s\t%d\n", t + 1, book.caption(t).toUtf8().constData(),
                    book.grid(t).dataRowCount());

    timer.restart();
    const ExportResult result = ExportReports(book, target, templatePath, progress);
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    if (!result.exported()) {
        std::fprintf(stderr, "xls_bench: %s\n",
                     result.outcome.reason().text.toLocal8Bit().constData());
        return 1;
    }
    std::printf("load seconds\t%.3f\nexport seconds\t%.3f\nrss after load MB\t%.1f\n"
                "peak rss MB\t%.1f\nfile MB\t%.1f\nsheets continued\t%s\n",
                loadSeconds, exportSeconds, loadedMegabytes, peakMegabytes(),
                QFileInfo(target).size() / 1048576.0,
                result.continuationSheets.join(u' ').toUtf8().constData());
    return 0;
}
