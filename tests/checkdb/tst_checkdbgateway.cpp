// The one way into a database: SqlStatement on a Connection, the check-database probe, the
// template copier, and the defensive settings every connection runs with.

#include "checkdatabasefile.h"
#include "checknames.h"
#include "connection.h"
#include "sampledatabase.h"
#include "sqlstatement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Registering the mode lets the data tables carry it as a column.
Q_DECLARE_METATYPE(Connection::Mode)

namespace {

// Tests that build databases with an outside tool skip themselves when it is not at this path;
// Python below is handled the same way.
const QString SqliteTool = QStringLiteral("/usr/bin/sqlite3");
const QString Python = QStringLiteral("/usr/bin/python3");

// An unreadable or missing file gives an empty array, so before/after comparisons also work for a
// missing path or a folder.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when every byte was written; an existing file is cut to the new bytes.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A database made by another program from an SQL text, as a file received from elsewhere.
bool makeWithTool(const QString& path, const QString& sql) {
    // -bail stops at the first failing statement. The whole SQL text is one argument, so several
    // statements run in order. A run that takes over 30 s or exits nonzero counts as a failure,
    // and its standard error is logged.
    QProcess tool;
    tool.start(SqliteTool, {QStringLiteral("-bail"), path, sql});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        qWarning("sqlite3: %s", tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Every view of a database, read through the gateway.
QStringList views(Connection& connection) {
    // Views are read from sqlite_schema and sorted by name, so the order is stable.
    SqlStatement names(connection, QStringLiteral("SELECT name FROM sqlite_schema "
                                                  "WHERE type = 'view' ORDER BY name"));
    QStringList found;
    while (names.next())
        found << names.columnText(0);
    return found;
}

// A fresh empty database file (SQLite takes an empty file for an empty database).
QString emptyDatabase(const QTemporaryDir& dir, const QString& name) {
    // The same file name is reused across data rows, so the old file is removed first and an empty
    // one written, which gives a database without the previous row's table.
    const QString path = dir.filePath(name);
    QFile::remove(path);
    return writeFile(path, {}) ? path : QString();
}

} // namespace

class TestCheckDbGateway : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void bindsAndReadsEveryType_data();
    void bindsAndReadsEveryType();
    void reusedAfterReset();
    void columnsAndNames();
    void failuresAreReported_data();
    void failuresAreReported();
    void movedStatementKeepsItsQuery();

    void probe_data();
    void probe();
    void probeNeverOpensAPipe();
    void probeAndReadOnlyOpenNeverChangeTheFile();

    void copier();
    void copierNeverWritesOverAFile_data();
    void copierNeverWritesOverAFile();
    void copierIntoAnOpenFile();

    void untrustedSchemaIsRefused_data();
    void untrustedSchemaIsRefused();
    void ownFunctionsServeViews();
    void internalsCannotBeWritten();
    void readOnlyConnectionsDoNotWrite_data();
    void readOnlyConnectionsDoNotWrite();
    void templatesRunEveryView_data();
    void templatesRunEveryView();

private:
    // One folder for the databases of the whole test object; the file names inside it are reused.
    QTemporaryDir m_dir;
    // Path of the built check-database template, set once in initTestCase and only ever opened
    // read-only or copied.
    QString m_template;
};

void TestCheckDbGateway::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_template = SampleDatabase::templatePath(QStringLiteral("access01.dat"));
    QVERIFY(QFileInfo::exists(m_template));
}

// kind chooses the bind call. The stored value is then read back by every accessor and compared
// with typeof() and with its text.
void TestCheckDbGateway::bindsAndReadsEveryType_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");   // typeof() of the stored value
    QTest::addColumn<QString>("asText"); // the column read as text
    QTest::newRow("text") << QStringLiteral("text") << QStringLiteral("text")
                          << QStringLiteral("挖土方 'a' \"b\"");
    QTest::newRow("utf8") << QStringLiteral("utf8") << QStringLiteral("text")
                          << QStringLiteral("土建");
    QTest::newRow("empty text") << QStringLiteral("empty") << QStringLiteral("text") << QString();
    QTest::newRow("double") << QStringLiteral("double") << QStringLiteral("real")
                            << QStringLiteral("0.1");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this checks that the
    // integer path keeps every digit.
    QTest::newRow("int64") << QStringLiteral("int64") << QStringLiteral("integer")
                           << QStringLiteral("9007199254740993");
    QTest::newRow("null") << QStringLiteral("null") << QStringLiteral("null") << QString();
    QTest::newRow("quoted value") << QStringLiteral("quoted") << QStringLiteral("text")
                                  << QStringLiteral("12");
    QTest::newRow("bare number") << QStringLiteral("bare") << QStringLiteral("real")
                                 << QStringLiteral("12.5");
    // "12,5元" is no number, so binding it bare stores NULL.
    QTest::newRow("bare non-number")
        << QStringLiteral("bare damaged") << QStringLiteral("null") << QString();
}

void TestCheckDbGateway::bindsAndReadsEveryType() {
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, asText);

    Connection connection;
    QVERIFY(connection.open(emptyDatabase(m_dir, QStringLiteral("types.db"))));
    QVERIFY(connection.execute(QStringLiteral("CREATE TABLE t (v)")));
    SqlStatement insert(connection, QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    QVERIFY2(insert.isValid(), qPrintable(insert.lastError()));
    // The prepared text has one place, so only index 1 is bound.
    QCOMPARE(insert.parameterCount(), 1);
    bool bound = false;
    if (kind == QStringLiteral("text"))
        bound = insert.bindText(1, asText);
    else if (kind == QStringLiteral("utf8"))
        bound = insert.bindUtf8(1, std::string_view("土建"));
    else if (kind == QStringLiteral("empty"))
        bound = insert.bindUtf8(1, QByteArrayView());
    else if (kind == QStringLiteral("double"))
        bound = insert.bindDouble(1, 0.1);
    else if (kind == QStringLiteral("int64"))
        bound = insert.bindInt64(1, 9007199254740993LL);
    else if (kind == QStringLiteral("null"))
        bound = insert.bindNull(1);
    else if (kind == QStringLiteral("quoted"))
        bound = insert.bind(1, SqlValue::quoted(QStringLiteral("12")));
    else if (kind == QStringLiteral("bare"))
        bound = insert.bind(1, SqlValue::bare(QStringLiteral("12.5")));
    else
        bound = insert.bind(1, SqlValue::bare(QStringLiteral("12,5元")));
    QVERIFY(bound);
    QVERIFY2(insert.run(), qPrintable(insert.lastError()));

    SqlStatement read(connection, QStringLiteral("SELECT typeof(v), v FROM t"));
    QVERIFY(read.next());
    QCOMPARE(read.columnText(0), type);
    // isNull is true only for the null case; an empty text is not NULL.
    QCOMPARE(read.isNull(1), type == QStringLiteral("null"));
    QCOMPARE(read.columnText(1), asText);
    // Maps the typeof() name to the enum that columnType must report.
    const SqlStatement::Type expected = type == QStringLiteral("text")   ? SqlStatement::Type::Text
                                        : type == QStringLiteral("real") ? SqlStatement::Type::Float
                                        : type == QStringLiteral("integer")
                                            ? SqlStatement::Type::Integer
                                            : SqlStatement::Type::Null;
    QCOMPARE(read.columnType(1), expected);
    if (kind == QStringLiteral("double")) {
        QCOMPARE(read.columnDouble(1), 0.1);
        QCOMPARE(read.columnValue(1), QVariant(0.1));
    }
    if (kind == QStringLiteral("int64")) {
        QCOMPARE(read.columnInt64(1), 9007199254740993LL);
        QCOMPARE(read.columnValue(1), QVariant(qint64(9007199254740993LL)));
    }
    if (type == QStringLiteral("null"))
        QVERIFY(read.columnValue(1).isNull());
    // The raw UTF-8 accessor must give the same text as columnText.
    QCOMPARE(QString::fromUtf8(read.columnUtf8(1)), asText);
    QVERIFY(!read.next());
    // Running out of rows after the single row is not a failure.
    QVERIFY(!read.failed());
}

// One prepared statement runs many times: values rebound, a reset query starts again.
void TestCheckDbGateway::reusedAfterReset() {
    Connection connection;
    QVERIFY(connection.open(emptyDatabase(m_dir, QStringLiteral("reuse.db"))));
    QVERIFY(connection.execute(QStringLiteral("CREATE TABLE t (n INTEGER, s TEXT)")));
    SqlStatement insert(connection, QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(insert.bindInt64(1, i));
        QVERIFY(insert.bindText(2, QString::number(i * 10)));
        QVERIFY(insert.run());
        // Each run inserts exactly one row.
        QCOMPARE(connection.changes(), 1);
    }
    // The values stay bound until cleared.
    QVERIFY(insert.run());
    // Cleared bindings make the next run insert NULL into both columns.
    insert.clearBindings();
    QVERIFY(insert.run());

    // The WHERE clause keeps all five rows, since the cleared row has s NULL. count is 5, sum(n)
    // is 1+2+3+3 = 9, and group_concat skips the NULL s, giving "10,20,30,30".
    SqlStatement sum(connection, QStringLiteral("SELECT count(*), sum(n), group_concat(s, ',') "
                                                "FROM t WHERE n IS NOT NULL OR s IS NULL"));
    for (int round = 0; round < 2; ++round) {
        QVERIFY(sum.next());
        QCOMPARE(sum.columnInt64(0), 5);
        QCOMPARE(sum.columnInt64(1), 9);
        QCOMPARE(sum.columnText(2), QStringLiteral("10,20,30,30"));
        // Without a reset, the next call of next would find no more rows; with it, the same row
        // comes back in the second round.
        sum.reset();
    }
}

void TestCheckDbGateway::columnsAndNames() {
    Connection connection;
    // The template is opened read-only, because it belongs to the build and must stay unchanged.
    QVERIFY(connection.open(m_template, Connection::Mode::ReadOnly));
    SqlStatement catalogue(connection,
                           QStringLiteral("select * from ") + CheckNames::CatalogueQuery);
    QVERIFY(catalogue.isValid());
    // The catalogue view must give at least four columns, the first named ID, and at least seven
    // rows, with no failure at the end.
    QVERIFY(catalogue.columnCount() >= 4);
    QCOMPARE(catalogue.columnName(0), QStringLiteral("ID"));
    int rows = 0;
    while (catalogue.next())
        ++rows;
    QVERIFY(!catalogue.failed());
    QVERIFY(rows >= 7);
}

// compiles tells whether preparing succeeds. The constraint case prepares and then fails when it
// runs, because id 1 already exists.
void TestCheckDbGateway::failuresAreReported_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("compiles");
    QTest::addColumn<QString>("error"); // a part of lastError()
    QTest::newRow("syntax") << QStringLiteral("SELEC 1") << false << QStringLiteral("syntax");
    QTest::newRow("missing table")
        << QStringLiteral("SELECT * FROM 没有的表") << false << QStringLiteral("no such table");
    QTest::newRow("two statements")
        << QStringLiteral("SELECT 1; SELECT 2") << false << QStringLiteral("一次只能执行一条语句");
    QTest::newRow("empty") << QStringLiteral(" ; ") << false << QStringLiteral("语句为空");
    QTest::newRow("constraint") << QStringLiteral("INSERT INTO t (id) VALUES (1)") << true
                                << QStringLiteral("UNIQUE");
}

void TestCheckDbGateway::failuresAreReported() {
    QFETCH(QString, sql);
    QFETCH(bool, compiles);
    QFETCH(QString, error);

    Connection connection;
    QVERIFY(connection.open(emptyDatabase(m_dir, QStringLiteral("errors.db"))));
    QVERIFY(connection.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")));
    QVERIFY(connection.execute(QStringLiteral("INSERT INTO t VALUES (1)")));
    SqlStatement statement(connection, sql);
    QCOMPARE(statement.isValid(), compiles);
    // Whether the failure came at prepare or at the first step, next gives false and failed turns
    // true.
    QVERIFY(!statement.next());
    QVERIFY(statement.failed());
    QVERIFY2(statement.lastError().contains(error), qPrintable(statement.lastError()));
    // run also refuses a statement that has already failed.
    QVERIFY(!statement.run());

    Connection closed;
    // A statement on a connection that was never opened is invalid and says why.
    SqlStatement onClosed(closed, QStringLiteral("SELECT 1"));
    QVERIFY(!onClosed.isValid());
    QVERIFY(!onClosed.lastError().isEmpty());
}

void TestCheckDbGateway::movedStatementKeepsItsQuery() {
    Connection connection;
    QVERIFY(connection.open(m_template, Connection::Mode::ReadOnly));
    SqlStatement first(connection, QStringLiteral("SELECT 7"));
    SqlStatement moved(std::move(first));
    // The moved-from statement gives up its query.
    QVERIFY(!first.isValid());
    QVERIFY(moved.next());
    QCOMPARE(moved.columnInt64(0), 7);
    SqlStatement assigned;
    assigned = std::move(moved);
    // moved already stepped its one row, so the reset makes the assigned statement start again.
    assigned.reset();
    QVERIFY(assigned.next());
    QCOMPARE(assigned.columnInt64(0), 7);
}

void TestCheckDbGateway::probe_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("checkDatabase");
    QTest::newRow("check database template") << QStringLiteral("template") << true;
    QTest::newRow("save template") << QStringLiteral("save template") << true;
    QTest::newRow("filled check database") << QStringLiteral("sample") << true;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("text file") << QStringLiteral("text") << false;
    QTest::newRow("empty file") << QStringLiteral("empty") << false;
    QTest::newRow("other database") << QStringLiteral("other") << false;
    QTest::newRow("catalogue view that fails") << QStringLiteral("broken view") << false;
    QTest::newRow("catalogue view on an unsafe table") << QStringLiteral("unsafe view") << false;
    QTest::newRow("link to a check database") << QStringLiteral("link") << true;
}

void TestCheckDbGateway::probe() {
    QFETCH(QString, kind);
    QFETCH(bool, checkDatabase);

    // Each row gets its own folder, so files made by one case never meet another.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("probed.mdb"));
    if (kind == QStringLiteral("template")) {
        path = m_template;
    } else if (kind == QStringLiteral("save template")) {
        path = SampleDatabase::templatePath(QStringLiteral("access02.dat"));
    } else if (kind == QStringLiteral("sample")) {
        path = SampleDatabase::create(dir.path());
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QStringLiteral("text")) {
        QVERIFY(writeFile(path, "not a database\n"));
    } else if (kind == QStringLiteral("empty")) {
        QVERIFY(writeFile(path, {}));
    } else if (kind == QStringLiteral("link")) {
        QVERIFY(QFile::link(m_template, path));
    } else if (kind != QStringLiteral("missing")) {
        // The remaining kinds build a database from SQL, which needs the outside tool.
        if (!QFileInfo::exists(SqliteTool))
            QSKIP("the sqlite3 tool is not installed");
        const QString view = kind == QStringLiteral("other")
                                 ? QStringLiteral("CREATE VIEW 其他 AS SELECT 1")
                             : kind == QStringLiteral("broken view")
                                 ? QStringLiteral("CREATE TABLE 目录表(ID); CREATE VIEW 目录表查询 "
                                                  "AS SELECT * FROM 目录表; DROP TABLE 目录表")
                                 : QStringLiteral("CREATE VIEW 目录表查询 AS SELECT * FROM "
                                                  "pragma_table_info('x')");
        QVERIFY(makeWithTool(path, QStringLiteral("CREATE TABLE x (a); ") + view));
    }
    // The probe must leave the bytes unchanged; for a missing path or a folder both reads are
    // empty.
    const QByteArray before = contents(path);
    QCOMPARE(IsCheckDatabase(path), checkDatabase);
    QCOMPARE(contents(path), before);
}

// A named pipe is never opened: the probe would wait for a writer for ever.
void TestCheckDbGateway::probeNeverOpensAPipe() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.mdb"));
    // 0600 lets only the owner use the pipe. A nonzero result means no pipe was made and the test
    // fails.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!IsCheckDatabase(pipe));
    Connection connection;
    // Inspect mode must refuse the pipe as well.
    QVERIFY(!connection.open(pipe, Connection::Mode::Inspect));
}

// A journal left beside the file by a writer that crashed is neither played back into the file
// nor removed by the probe or a read-only connection.
void TestCheckDbGateway::probeAndReadOnlyOpenNeverChangeTheFile() {
    if (!QFileInfo::exists(Python))
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    const QString path = SampleDatabase::create(dir.path(), QStringLiteral("crashed.mdb"));
    QVERIFY(!path.isEmpty());
    // A writer that spills its changes into the file and dies before its commit.
    QProcess writer;
    // cache_size 1 and 400 rows of 900 characters inside an open transaction make SQLite write
    // pages to the file before commit. os._exit then ends the process without closing the
    // connection, which leaves the journal behind.
    writer.start(Python, {QStringLiteral("-c"),
                          QStringLiteral("import os, sqlite3, sys\n"
                                         "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                         "c.execute('PRAGMA cache_size = 1')\n"
                                         "c.execute('BEGIN')\n"
                                         "for i in range(400):\n"
                                         "    c.execute('INSERT INTO 目录表 (检查项目) VALUES (?)',"
                                         " ('x' * 900,))\n"
                                         "os._exit(0)\n"),
                          path});
    QVERIFY(writer.waitForFinished(30000));
    const QString journal = path + QStringLiteral("-journal");
    // On a system where no journal is left, there is nothing to check.
    if (!QFileInfo::exists(journal))
        QSKIP("the writer left no journal");
    const QByteArray file = contents(path);
    const QByteArray journalBytes = contents(journal);

    // The result is not asked for; only the effect on the bytes matters here.
    IsCheckDatabase(path);
    QCOMPARE(contents(path), file);
    QCOMPARE(contents(journal), journalBytes);

    // The open may succeed or fail in either mode; in both cases the file and the journal must
    // keep their bytes.
    for (Connection::Mode mode : {Connection::Mode::ReadOnly, Connection::Mode::Inspect}) {
        Connection connection;
        if (connection.open(path, mode)) {
            SqlStatement catalogue(connection,
                                   QStringLiteral("select * from ") + CheckNames::CatalogueQuery);
            catalogue.run();
        }
        connection.close();
        QCOMPARE(contents(path), file);
        QCOMPARE(contents(journal), journalBytes);
    }
}

void TestCheckDbGateway::copier() {
    QTemporaryDir dir;
    // A read-only template gives a writable copy with the same bytes.
    const QString readOnlyTemplate = dir.filePath(QStringLiteral("access01.dat"));
    QVERIFY(QFile::copy(m_template, readOnlyTemplate));
    // Only read permission is kept, so a plain byte copy would also be read-only.
    QVERIFY(QFile::setPermissions(readOnlyTemplate, QFile::ReadOwner | QFile::ReadGroup));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    QString reason;
    QVERIFY2(CopyDatabaseTemplate(readOnlyTemplate, copy, &reason), qPrintable(reason));
    QCOMPARE(contents(copy), contents(m_template));
    // The copy must be writable by its owner whatever the template's permissions were.
    QVERIFY(QFileInfo(copy).permissions() & QFile::WriteOwner);
    Connection connection;
    QVERIFY(connection.open(copy));
    // A real write proves the copy can be used as a check database.
    QVERIFY(connection.execute(QStringLiteral("update 目录表 set 错误数量=1 where ID=1")));
    connection.close();

    // A missing template leaves nothing behind and says why.
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    reason.clear();
    // The reason must name the missing template.
    QVERIFY(!CopyDatabaseTemplate(dir.filePath(QStringLiteral("missing.dat")), other, &reason));
    QVERIFY(reason.contains(QStringLiteral("missing.dat")));
    QVERIFY(!QFileInfo::exists(other));
}

// An existing file, a symlink to a file, and a symlink whose target does not exist.
void TestCheckDbGateway::copierNeverWritesOverAFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("existing file") << QStringLiteral("file");
    QTest::newRow("link to a file") << QStringLiteral("link");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
}

void TestCheckDbGateway::copierNeverWritesOverAFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    const QString reviewers = dir.filePath(QStringLiteral("reviewers.txt"));
    // In the dangling case the link target is never made.
    if (kind != QStringLiteral("dangling"))
        QVERIFY(writeFile(reviewers, "the reviewer's file"));
    if (kind == QStringLiteral("file"))
        QVERIFY(writeFile(target, "the reviewer's file"));
    else
        QVERIFY(QFile::link(reviewers, target));

    QString reason;
    // The copier must refuse each case and give a reason.
    QVERIFY(!CopyDatabaseTemplate(m_template, target, &reason));
    QVERIFY(!reason.isEmpty());
    if (kind == QStringLiteral("dangling")) {
        // The copy must not create a file through the dangling link.
        QVERIFY(!QFileInfo::exists(reviewers));
    } else {
        // Reading through the link gives the target's bytes, so both must still hold the original
        // text.
        QCOMPARE(contents(reviewers), QByteArray("the reviewer's file"));
        QCOMPARE(contents(target), QByteArray("the reviewer's file"));
    }
}

void TestCheckDbGateway::copierIntoAnOpenFile() {
    QTemporaryDir dir;
    QFile into(dir.filePath(QStringLiteral("into.mdb")));
    // NewOnly makes sure the file is freshly created here.
    QVERIFY(into.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    // This overload writes into a file that is already open.
    QVERIFY(CopyDatabaseTemplate(m_template, into));
    into.close();
    // After closing, the file must hold the template's bytes exactly and pass the probe.
    QCOMPARE(contents(into.fileName()), contents(m_template));
    QVERIFY(IsCheckDatabase(into.fileName()));
}

void TestCheckDbGateway::untrustedSchemaIsRefused_data() {
    QTest::addColumn<QString>("schema");
    QTest::newRow("view on the engine's statements")
        << QStringLiteral("CREATE VIEW v AS SELECT sql FROM sqlite_stmt");
    QTest::newRow("view on a pragma")
        << QStringLiteral("CREATE VIEW v AS SELECT name FROM pragma_table_info('t')");
    QTest::newRow("view on a full-text table")
        << QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(a); "
                          "CREATE VIEW v AS SELECT a FROM f");
    QTest::newRow("view calling the tokenizer function")
        << QStringLiteral("CREATE VIEW v AS SELECT fts3_tokenizer('simple')");
}

// A view of a file received from elsewhere cannot reach the engine's internals or functions
// that are not marked harmless, whichever way the file is opened.
void TestCheckDbGateway::untrustedSchemaIsRefused() {
    QFETCH(QString, schema);
    if (!QFileInfo::exists(SqliteTool))
        QSKIP("the sqlite3 tool is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("received.mdb"));
    QVERIFY(makeWithTool(path, QStringLiteral("CREATE TABLE t (a); ") + schema));
    // Opening succeeds in every mode; only preparing a read of the view must fail, with "unsafe
    // use" in the message.
    for (Connection::Mode mode :
         {Connection::Mode::ReadWrite, Connection::Mode::ReadOnly, Connection::Mode::Inspect}) {
        Connection connection;
        QVERIFY(connection.open(path, mode));
        SqlStatement view(connection, QStringLiteral("SELECT * FROM v"));
        QVERIFY(!view.isValid());
        QVERIFY2(view.lastError().contains(QStringLiteral("unsafe use")),
                 qPrintable(view.lastError()));
    }
}

// IsNull and Left are pure and marked harmless, so a view may call them.
void TestCheckDbGateway::ownFunctionsServeViews() {
    if (!QFileInfo::exists(SqliteTool))
        QSKIP("the sqlite3 tool is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("functions.mdb"));
    QVERIFY(makeWithTool(
        path, QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (NULL), ('土建工程');"
                             "CREATE VIEW v AS SELECT \"IsNull\"(a), \"Left\"(a, 2) FROM t")));
    Connection connection;
    QVERIFY(connection.open(path, Connection::Mode::Inspect));
    SqlStatement view(connection, QStringLiteral("SELECT * FROM v"));
    QVERIFY2(view.isValid(), qPrintable(view.lastError()));
    QVERIFY(view.next());
    // For NULL, IsNull gives 1 and Left gives NULL; for '土建工程', IsNull gives 0 and Left gives
    // '土建'.
    QCOMPARE(view.columnInt64(0), 1);
    QVERIFY(view.isNull(1));
    QVERIFY(view.next());
    QCOMPARE(view.columnInt64(0), 0);
    QCOMPARE(view.columnText(1), QStringLiteral("土建"));
}

// The schema cannot be written behind the engine's back, even when a statement asks for it.
void TestCheckDbGateway::internalsCannotBeWritten() {
    QTemporaryDir dir;
    const QString path = SampleDatabase::create(dir.path());
    Connection connection;
    QVERIFY(connection.open(path));
    connection.execute(QStringLiteral("PRAGMA writable_schema = ON"));
    QVERIFY(!connection.execute(
        QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE VIEW 目录表查询 AS SELECT 1' "
                       "WHERE name = '目录表查询'")));
    connection.close();
    // The catalogue view still passes the probe and still gives more than one row. The replacement
    // text would have given exactly one.
    QVERIFY(IsCheckDatabase(path));
    QVERIFY(connection.open(path));
    SqlStatement catalogue(connection,
                           QStringLiteral("select count(*) from ") + CheckNames::CatalogueQuery);
    QVERIFY(catalogue.next());
    QVERIFY(catalogue.columnInt64(0) > 1);
}

void TestCheckDbGateway::readOnlyConnectionsDoNotWrite_data() {
    QTest::addColumn<Connection::Mode>("mode");
    QTest::newRow("read-only") << Connection::Mode::ReadOnly;
    QTest::newRow("inspect") << Connection::Mode::Inspect;
}

void TestCheckDbGateway::readOnlyConnectionsDoNotWrite() {
    QFETCH(Connection::Mode, mode);
    QTemporaryDir dir;
    const QString path = SampleDatabase::create(dir.path());
    const QByteArray before = contents(path);
    {
        Connection connection;
        QVERIFY(connection.open(path, mode));
        // Both an update and a schema change must be refused, each with a reason.
        QVERIFY(!connection.execute(QStringLiteral("update 目录表 set 错误数量=5")));
        QVERIFY(!connection.lastError().isEmpty());
        QVERIFY(!connection.execute(QStringLiteral("CREATE TABLE more (a)")));
    }
    QCOMPARE(contents(path), before);
    // No file besides the database, such as a journal, may be left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

void TestCheckDbGateway::templatesRunEveryView_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("check database") << QStringLiteral("access01.dat");
    QTest::newRow("saved report") << QStringLiteral("access02.dat");
}

// The program's own views need nothing the defensive settings refuse.
void TestCheckDbGateway::templatesRunEveryView() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The copy goes through the copier, so the views run on exactly what the program would use.
    QVERIFY(CopyDatabaseTemplate(SampleDatabase::templatePath(name), path));
    Connection connection;
    QVERIFY(connection.open(path));
    const QStringList all = views(connection);
    // Each of at least ten views must prepare and run to its end under the connection's settings.
    QVERIFY(all.size() >= 10);
    for (const QString& view : all) {
        SqlStatement statement(connection, QStringLiteral("SELECT * FROM \"%1\"").arg(view));
        QVERIFY2(statement.isValid(), qPrintable(view + u' ' + statement.lastError()));
        QVERIFY2(statement.run(), qPrintable(view + u' ' + statement.lastError()));
    }
}

QTEST_GUILESS_MAIN(TestCheckDbGateway)
#include "tst_checkdbgateway.moc"
