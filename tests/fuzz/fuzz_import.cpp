// Fuzz target: the import of one BidFile (the input) into a fresh CheckDatabase, through the
// stand-in decryption library, with the labour list on: the file read and mapped as a run reads
// it, its statements written in one transaction as a run writes them. The CheckDatabase is a
// copy in memory of the template, read from its file once, so an input costs no file of its
// own and no sync. The database stays open from one input to the next (its schema is read and
// the import's statements are prepared once): after each input the import's tables are emptied
// and the tolerance note is put back, which leaves it as the template was.
//
// Checked after every input: the database passes SQLite's integrity check; a file that failed
// left no row behind; a file that was imported left every row labelled with its file name and
// the tolerance note rewritten; the connection holds no temporary table (no staging table is
// left); a file told to be incomplete was imported.

#include "appstate.h"
#include "connection.h"
#include "decryptor.h"
#include "fuzzchecks.h"
#include "importbidfile.h"
#include "importcontext.h"
#include "progress.h"
#include "prompter.h"
#include "recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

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

QStringList select(Connection& connection, const QString& sql) {
    RecordSet records;
    records.attach(&connection);
    QStringList values;
    if (!records.open(sql))
        return {QStringLiteral("<failed: ") + connection.lastError() + u'>'};
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        values << records.valueText(0);
    return values;
}

qint64 count(Connection& connection, const QString& sql) {
    return select(connection, sql).value(0).toLongLong();
}

// What the import of one input may spend (see ImportBudget): a run allows 256 MB beyond a file's
// size, which lets a few mutated bytes of a record count make a million rows and take seconds to
// write under the sanitizers. A few megabytes hold every seed and reach the same code, including
// the end of the budget, in milliseconds.
constexpr qint64 FuzzAllowance = qint64(4) << 20;

// What stays from one input to the next: a folder for the bid, the template's bytes, and the
// decryption library (loaded once, as in a run).
struct Workplace {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/veredo-fuzz-XXXXXX")};
    QByteArray emptyDatabase;
    Decryptor decryptor{QStringLiteral(VEREDO_STANDIN_DECRYPTOR)};
    QString bid = folder.filePath(QStringLiteral("投标.bsj"));
    Connection connection;
    // The catalogue's tolerance note as the template has it.
    QString templateNote;

    Workplace() {
        QFile file(QStringLiteral(VEREDO_FUZZ_TEMPLATE));
        FUZZ_CHECK(folder.isValid() && file.open(QIODevice::ReadOnly));
        emptyDatabase = file.readAll();
        FUZZ_CHECK(decryptor.available());
        FUZZ_CHECK(connection.openImage(emptyDatabase));
        templateNote =
            select(connection, QStringLiteral("select 检查项目 from 目录表 where ID=11")).value(0);
    }

    // Back to the template: the rows of the import emptied, the tolerance note as it was.
    void reset() {
        for (const char16_t* table : ImportTables)
            FUZZ_CHECK(
                connection.execute(QStringLiteral("delete from ") + QString::fromUtf16(table)));
        FUZZ_CHECK(connection.execute(
            Statement{QStringLiteral("update 目录表 set 检查项目 = ? where ID=11"),
                      {SqlValue::quoted(templateNote)}}));
    }

    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workplace place;
    FUZZ_CHECK(Workplace::write(place.bid,
                                QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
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
    const int result = outcome.isFinished() ? 1 : 0;

    FUZZ_CHECK(connection.isOpen() && !connection.inTransaction());
    FUZZ_CHECK(count(connection, QStringLiteral("select count(*) from temp.sqlite_master")) == 0);
    FUZZ_CHECK(result == 1 || !incomplete);

    FUZZ_CHECK(select(connection, QStringLiteral("pragma integrity_check")) ==
               QStringList{QStringLiteral("ok")});
    for (const char16_t* table : ImportTables) {
        const QString name = QString::fromUtf16(table);
        if (result == 0) {
            FUZZ_CHECK(count(connection, QStringLiteral("select count(*) from ") + name) == 0);
        } else {
            FUZZ_CHECK(count(connection, QStringLiteral("select count(*) from ") + name +
                                             QStringLiteral(" where 文件名称 is null")) == 0);
        }
    }
    if (result == 1)
        FUZZ_CHECK(count(connection, QStringLiteral("select count(*) from 目录表 where ID=11 and "
                                                    "检查项目 like '%忽略了0.5元内%'")) == 1);
    place.reset();
    return 0;
}
