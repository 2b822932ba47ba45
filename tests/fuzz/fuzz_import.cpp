// Fuzz target: the import of one BidFile (the input) into a fresh CheckDatabase, through the
// stand-in decryption library, with the labour list on.
//
// Checked after every input: the database passes SQLite's integrity check; a file that failed
// left no row behind; a file that was imported left every row labelled with its file name and
// the tolerance note rewritten; the import's connection is closed (so no staging table is left)
// or, if open, holds no temporary table; a file told to be incomplete was imported.

#include "appstate.h"
#include "connection.h"
#include "decryptor.h"
#include "fuzzchecks.h"
#include "importbidfile.h"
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

// What stays from one input to the next: a folder for the bid and the database, the template's
// bytes, and the decryption library (loaded once, as in a run).
struct Workplace {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/veredo-fuzz-XXXXXX")};
    QByteArray emptyDatabase;
    Decryptor decryptor{QStringLiteral(VEREDO_STANDIN_DECRYPTOR)};
    QString bid = folder.filePath(QStringLiteral("投标.bsj"));
    QString database = folder.filePath(QStringLiteral("check.mdb"));

    Workplace() {
        QFile file(QStringLiteral(VEREDO_FUZZ_TEMPLATE));
        FUZZ_CHECK(folder.isValid() && file.open(QIODevice::ReadOnly));
        emptyDatabase = file.readAll();
        FUZZ_CHECK(decryptor.available());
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
    QFile::remove(place.database + QStringLiteral("-journal"));
    FUZZ_CHECK(Workplace::write(place.database, place.emptyDatabase));

    Settings settings;
    settings.analyseLabourMaterialMachine = true;
    settings.priceTolerance = 0.5f;
    SilentProgress progress;
    CountingPrompter prompter;
    Connection connection;
    place.decryptor.beginRun();
    ImportEnvironment env{connection, settings, progress, place.decryptor};
    bool incomplete = false;
    const Outcome outcome = ImportBidFile(place.bid, place.database, env, &incomplete);
    ShowOutcome(outcome, prompter);
    const int result = outcome.isFinished() ? 1 : 0;

    if (connection.isOpen())
        FUZZ_CHECK(count(connection, QStringLiteral("select count(*) from temp.sqlite_master")) ==
                   0);
    FUZZ_CHECK(result == 1 || !incomplete);

    Connection checker;
    FUZZ_CHECK(checker.open(place.database));
    FUZZ_CHECK(select(checker, QStringLiteral("pragma integrity_check")) ==
               QStringList{QStringLiteral("ok")});
    for (const char16_t* table : ImportTables) {
        const QString name = QString::fromUtf16(table);
        if (result == 0) {
            FUZZ_CHECK(count(checker, QStringLiteral("select count(*) from ") + name) == 0);
        } else {
            FUZZ_CHECK(count(checker, QStringLiteral("select count(*) from ") + name +
                                          QStringLiteral(" where 文件名称 is null")) == 0);
        }
    }
    if (result == 1)
        FUZZ_CHECK(count(checker, QStringLiteral("select count(*) from 目录表 where ID=11 and "
                                                 "检查项目 like '%忽略了0.5元内%'")) == 1);
    checker.close();
    return 0;
}
