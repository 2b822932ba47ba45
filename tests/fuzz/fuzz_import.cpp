// Fuzz target: the import of one BidFile (the input) into a fresh CheckDatabase, through the
// stand-in decryption library, with the labour list on: the file read and mapped as a run reads
// it, its statements written in one transaction as a run writes them. The CheckDatabase is a
// copy in memory of the template, read from its file once, so an input costs no database file of
// its own and no sync. The database stays open from one input to the next (its schema is read
// and the import's statements are prepared once): after each input the import's tables are
// emptied and the tolerance note is put back, which leaves it as the template was. The input is
// written over one bid file kept open, in a folder in memory where there is one: a file made
// anew (or cut to nothing) at every input costs the disk a flush on some file systems, which
// took longer than the import itself.
//
// Checked after every input: a file that failed left no row behind and the tolerance note as it
// was; a file that was imported left every row labelled with its file name and the tolerance
// note rewritten; the connection holds no temporary table (no staging table is left); a file
// told to be incomplete was imported. The counts are one statement prepared once; they read
// every row of the import's tables, and emptying the tables walks their pages again, so a
// damaged table fails them at once.
//
// The database passes SQLite's integrity check after the first input and after every
// IntegrityInterval-th one. A PRAGMA is compiled anew at every run, and with the tables' column
// constraints the whole template's check cost a quarter of an input's time. The database is kept
// from one input to the next, so damage done by any input is still there at the next check: a
// failed check names the input it ran after, and the damaging one is among the interval's
// inputs before it. The check runs once more when the fuzzer ends, for the last inputs.

#include "appstate.h"
#include "connection.h"
#include "decryptor.h"
#include "fuzzchecks.h"
#include "importbidfile.h"
#include "importcontext.h"
#include "progress.h"
#include "prompter.h"
#include "sqlstatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// Counts the messages; nobody answers.
class CountingPrompter : public Prompter {
public:
    PromptAnswer prompt(PromptIcon, PromptButtons, const QString&, const QString&) override {
        ++count;
        return PromptAnswer::Ok;
    }
    int count = 0;
};

const char16_t* const ImportTables[] = {u"工程项目简介表", u"专业工程列表", u"总价汇总表",
                                        u"清单计价表",     u"措施费表",     u"主材表",
                                        u"工料机表"};

// What the import of one input may spend (see ImportBudget): a run allows 256 MB beyond a file's
// size, which lets a few mutated bytes of a record count make a million rows and take seconds to
// write under the sanitizers. The largest seed (56 KB, 70 statements) needs between 32 and
// 64 KB (a file's cells and statements are held in flat buffers, charged as they are); 128 KB
// holds every seed whole and reaches the same code, including the end of the budget. With 4 MB the
// fuzzer drifted towards inputs of thousands of rows (each new power of two of a loop's count is a
// feature to it), and the tenth of inputs that made them took half of its time.
constexpr qint64 FuzzAllowance = qint64(128) << 10;

// Inputs from one integrity check of the whole database to the next.
constexpr int IntegrityInterval = 64;

// A folder in memory for the bid when the machine has one, else the usual temporary folder.
QString fastTemporaryFolder() {
    const QFileInfo shared(QStringLiteral("/dev/shm"));
    return shared.isDir() && shared.isWritable() ? shared.filePath() : QDir::tempPath();
}

// The statement text that counts, in one row: the temporary tables, the rows of each import
// table that break the rule for the outcome (?1 is 1 when the file failed: then any row breaks
// it; else a row without its file name does), and whether the tolerance note is the template's
// (?2) and whether it is the one a run of tolerance 0.5 writes.
QString checkCountsSql() {
    QString sql = QStringLiteral("select (select count(*) from temp.sqlite_master)");
    for (const char16_t* table : ImportTables)
        sql += QStringLiteral(", (select count(*) from ") + QString::fromUtf16(table) +
               QStringLiteral(" where ?1 or 文件名称 is null)");
    sql += QStringLiteral(", (select 检查项目 = ?2 from 目录表 where ID=11)"
                          ", (select count(*) from 目录表 where ID=11 and "
                          "检查项目 like '%忽略了0.5元内%')");
    return sql;
}

// What stays from one input to the next: the bid file, the template's bytes, the decryption
// library (loaded once, as in a run), the database and the checks' statements.
struct Workplace {
    QTemporaryDir folder{fastTemporaryFolder() + QStringLiteral("/veredo-fuzz-XXXXXX")};
    QByteArray emptyDatabase;
    Decryptor decryptor{QStringLiteral(VEREDO_STANDIN_DECRYPTOR)};
    QString bid = folder.filePath(QStringLiteral("投标.bsj"));
    QFile bidFile{bid};
    Connection connection;
    // The catalogue's tolerance note as the template has it.
    QString templateNote;
    // Inputs run so far.
    qint64 inputs = 0;
    // Declared after the connection, so that they are finalized before it closes.
    SqlStatement integrity;
    SqlStatement counts;
    SqlStatement restoreNote;

    Workplace() {
        QFile file(QStringLiteral(VEREDO_FUZZ_TEMPLATE));
        FUZZ_CHECK(folder.isValid() && file.open(QIODevice::ReadOnly));
        FUZZ_CHECK(bidFile.open(QIODevice::ReadWrite));
        emptyDatabase = file.readAll();
        FUZZ_CHECK(decryptor.available());
        FUZZ_CHECK(connection.openImage(emptyDatabase));
        SqlStatement note(connection, QStringLiteral("select 检查项目 from 目录表 where ID=11"));
        FUZZ_CHECK(note.next());
        templateNote = note.columnText(0);
        FUZZ_CHECK(integrity.prepare(connection, QStringLiteral("pragma integrity_check"), true));
        FUZZ_CHECK(counts.prepare(connection, checkCountsSql(), true));
        FUZZ_CHECK(restoreNote.prepare(
            connection, QStringLiteral("update 目录表 set 检查项目 = ? where ID=11"), true));
        FUZZ_CHECK(counts.bindText(2, templateNote) && restoreNote.bindText(1, templateNote));
    }

    // At the end of the run, the last inputs' damage is looked for too.
    ~Workplace() { FUZZ_CHECK(inputs == 0 || sound()); }

    // The input over the bid file's bytes. The file stays open and is never cut to nothing, so
    // that no file system takes its rewriting for a replaced file it must flush.
    bool write(const std::uint8_t* data, std::size_t size) {
        const auto length = qint64(size);
        return bidFile.seek(0) &&
               bidFile.write(reinterpret_cast<const char*>(data), length) == length &&
               bidFile.resize(length) && bidFile.flush();
    }

    // The integrity check's one row, "ok" for a sound database.
    bool sound() {
        const bool ok = integrity.next() && integrity.columnUtf8(0) == QByteArrayView("ok") &&
                        !integrity.next() && !integrity.failed();
        integrity.reset();
        return ok;
    }

    // Back to the template: the rows of the import emptied, the tolerance note as it was.
    void reset() {
        FUZZ_CHECK(connection.beginTransaction());
        for (const char16_t* table : ImportTables)
            FUZZ_CHECK(
                connection.execute(QStringLiteral("delete from ") + QString::fromUtf16(table)));
        FUZZ_CHECK(restoreNote.run());
        FUZZ_CHECK(connection.commitTransaction());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workplace place;
    FUZZ_CHECK(place.write(data, size));
    Connection& connection = place.connection;

    Settings settings;
    settings.analyseLabourMaterialMachine = true;
    settings.priceTolerance = 0.5f;
    SilentProgress progress;
    CountingPrompter prompter;
    place.decryptor.beginRun();
    // As ImportBidFile does, into the database in memory.
    ImportContext context;
    context.budget = ImportBudget(FuzzAllowance);
    bool incomplete = false;
    Outcome outcome = PrepareBidFile(place.bid, context, settings, progress, place.decryptor);
    if (outcome.isFinished()) {
        outcome.absorb(WritePreparedBidFile(context, connection, progress));
        incomplete = outcome.isFinished() && context.incomplete();
    }
    ShowOutcome(outcome, prompter);
    const bool imported = outcome.isFinished();

    FUZZ_CHECK(connection.isOpen() && !connection.inTransaction());
    FUZZ_CHECK(imported || !incomplete);
    if (place.inputs++ % IntegrityInterval == 0)
        FUZZ_CHECK(place.sound());

    SqlStatement& counts = place.counts;
    FUZZ_CHECK(counts.bindInt64(1, imported ? 0 : 1) && counts.next());
    // No temporary table is left.
    FUZZ_CHECK(counts.columnInt64(0) == 0);
    // A failed file left no row, an imported one left no row without its file name.
    constexpr int Tables = int(std::size(ImportTables));
    for (int column = 1; column <= Tables; ++column)
        FUZZ_CHECK(counts.columnInt64(column) == 0);
    // The tolerance note: rewritten by an imported file, as it was after a failed one.
    if (imported)
        FUZZ_CHECK(counts.columnInt64(Tables + 2) == 1);
    else
        FUZZ_CHECK(counts.columnInt64(Tables + 1) == 1);
    FUZZ_CHECK(!counts.next() && !counts.failed());
    counts.reset();
    place.reset();
    return 0;
}
