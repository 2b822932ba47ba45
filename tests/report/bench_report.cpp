// Times narrowing and colouring a large unit-price report and a large material report, their
// CSV form, and saving and opening them again, at a few sizes, so that a pass that grows
// faster than the rows shows in the per-row times.
//   report_bench [rows]   (default: 50 000, 100 000 and 200 000 rows)

#include "adjustunitpricereport.h"
#include "checknames.h"
#include "colourreportgroups.h"
#include "loadcheckdatabase.h"
#include "progress.h"
#include "reportbook.h"
#include "reportcsv.h"
#include "reportfixtures.h"
#include "reportlayout.h"
#include "savereports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Tab 2 in groups of two rows, every other group within 0.5; tab 3 in groups of two rows,
// one name of each group written in full-width digits.
void fill(ReportBook& book, int rows) {
    // Starts from the fixture book, names the columns of the first three tabs and then appends the
    // bench rows.
    ReportFixtures::buildBook(book);
    ReportGrid& unitPrices = book.grid(1);
    ReportGrid& materials = book.grid(2);
    const QByteArray file = QByteArrayLiteral("A.bsj\\土建");
    const QByteArray byDescription = CheckNames::LabelByNameUnitDescription.toUtf8();
    const QByteArray byNameUnit = CheckNames::LabelByNameUnit.toUtf8();
    const QByteArray materialLabel = CheckNames::LabelMaterialPrices.toUtf8();
    const auto name = [](ReportGrid& grid, const char* names) {
        const QStringList list = QString::fromUtf8(names).split(u',');
        for (qsizetype c = 0; c < list.size(); ++c)
            grid.setFieldName(static_cast<int>(c) + 1, list[c]);
    };
    name(book.grid(0), "ID,检查项目,报表位置,错误数量,说明");
    name(unitPrices, "文件名称,项目编码,类别,项目名称,说明,计量单位,单价,检查结果");
    name(materials, "文件名称,类别,类别属性,来源,材料名称,单位,单价,数量,检查结果");
    // Only the unit-price tab's first new row is kept. The material rows are written at the same
    // indices, so both tabs must hold equally many rows before the append.
    int row = unitPrices.appendRows(rows);
    materials.appendRows(rows);
    for (int i = 0; i < rows; ++i, ++row) {
        // Rows 0 and 1 form group 0, rows 2 and 3 form group 1, and so on.
        const int group = i / 2;
        const QByteArray number = QByteArray::number(group);
        unitPrices.setUtf8(row, 1, file);
        unitPrices.setUtf8(row, 4, QByteArray("项目" + number));
        unitPrices.setUtf8(row, 6, "m3");
        // Even rows cost 10.0. Odd rows cost 10.4 in even groups and 10.6 in odd groups, so only
        // every other pair falls within the 0.5 tolerance.
        unitPrices.setNumber(row, 7, 10.0 + (i % 2) * (group % 2 == 0 ? 0.4 : 0.6));
        // The first quarter of the groups gets the description label; for example, with 8 rows,
        // groups 0 and 1 (rows 0 to 3) get it.
        unitPrices.setUtf8(row, 8, group < rows / 4 ? byDescription : byNameUnit);

        materials.setUtf8(row, 1, file);
        QString name = QStringLiteral("钢筋") + QString::fromLatin1(number);
        // On odd rows each ASCII digit is moved by 0xFEE0 to its full-width form, so "钢筋12"
        // becomes "钢筋１２".
        if (i % 2 == 1)
            for (QChar& c : name)
                if (c >= u'0' && c <= u'9')
                    c = QChar(char16_t(c.unicode() + 0xFEE0));
        materials.setText(row, 5, name);
        materials.setUtf8(row, 6, "t");
        materials.setNumber(row, 7, 4000 + i % 2);
        materials.setUtf8(row, 9, materialLabel);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An argument replaces all three sizes with a single one. A value that is not a number parses
    // as 0.
    QList<int> sizes{50000, 100000, 200000};
    if (argc > 1)
        sizes = {QByteArray(argv[1]).toInt()};

    QTemporaryDir dir;
    const QString saveTemplate = ReportFixtures::templatePath(QStringLiteral("access02.dat"));
    std::printf("%10s %10s %10s %10s %10s %10s %10s\n", "rows", "fill ms", "narrow ms", "colour ms",
                "csv ms", "save ms", "load ms");
    for (int rows : sizes) {
        ReportBook book;
        SilentProgress progress;
        QElapsedTimer timer;
        // restart returns the milliseconds since the last start or restart, so each column times
        // only its own step.
        timer.start();
        fill(book, rows);
        const qint64 filled = timer.restart();
        // Uses the same 0.5 tolerance that fill's price pairs are built around.
        AdjustUnitPriceReport(book, 0.5f, progress);
        const qint64 narrowed = timer.restart();
        ColourReportGroups(book, progress);
        const qint64 coloured = timer.restart();
        // Adds up the CSV sizes and prints the total, so the output is used.
        const qsizetype csvBytes = ReportCsv(book.grid(1)).size() + ReportCsv(book.grid(2)).size();
        const qint64 csv = timer.restart();
        const QString target = dir.filePath(QStringLiteral("bench%1.mdb").arg(rows));
        const SaveResult saved = SaveReports(book, target, saveTemplate, progress);
        const qint64 save = timer.restart();
        // The reopened book gets only the bare tabs from BuildReportTabs before the load fills it.
        ReportBook reopened;
        BuildReportTabs(reopened);
        const LoadResult loaded = LoadCheckDatabase(reopened, target, 0.5f, progress);
        const qint64 load = timer.restart();
        // The "rows left" figure is the unit-price rows that remain after narrowing.
        std::printf("%10d %10lld %10lld %10lld %10lld %10lld %10lld   (%d rows left, %lld CSV "
                    "bytes, %s, %d rows read)\n",
                    rows, filled, narrowed, coloured, csv, save, load, book.grid(1).dataRowCount(),
                    static_cast<long long>(csvBytes),
                    saved.saved() && loaded.loaded() ? "saved and opened" : "save or open failed",
                    reopened.grid(1).dataRowCount() + reopened.grid(2).dataRowCount());
    }
    return 0;
}
