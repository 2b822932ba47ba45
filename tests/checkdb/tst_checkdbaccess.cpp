// The database access layer: statements with bound values, the Access functions, the
// rewriting that lets indexes serve the finishing updates, record sets and transactions.

#include "connection.h"
#include "recordset.h"
#include "sampledatabase.h"
#include "sqltext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering SqlValue and Statement lets the data tables carry them as columns and QFETCH read
// them back.
Q_DECLARE_METATYPE(SqlValue)
Q_DECLARE_METATYPE(Statement)

class TestCheckDbAccess : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so a temporary folder that could not be made fails each
    // test at once rather than at its first copy.
    void init();

    void rewriteFunctions_data();
    void rewriteFunctions();
    void commandSql_data();
    void commandSql();

    void bindsValues_data();
    void bindsValues();
    void textWithoutValuesBindsNothing();
    void accessFunctions_data();
    void accessFunctions();
    void finishingUpdatesLabelOnlyTheirRows();

    void failuresKeepTheError_data();
    void failuresKeepTheError();
    void openRefusesWhatIsNoDatabase();
    void openingAgainClosesFirst();
    void transactions();
    void recordSetValues();

private:
    // A fresh copy of the empty CheckDatabase template.
    QString freshDatabase();

    // One folder holds every copy made by freshDatabase during the run; QTemporaryDir removes it
    // with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Only ever grows, so each copy gets a new name (db1.mdb, db2.mdb, …). QFile::copy refuses to
    // write over an existing file, so a reused name would make the copy fail.
    int m_copies = 0;
};

// Copies the template to the next numbered name and returns an empty path if the copy fails.
// WriteOwner is added so the tests can write the copy even when the template's permissions would
// not allow it.
QString TestCheckDbAccess::freshDatabase() {
    const QString path = m_dir.filePath(QStringLiteral("db%1.mdb").arg(++m_copies));
    if (!QFile::copy(SampleDatabase::templatePath(QStringLiteral("access01.dat")), path))
        return {};
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return path;
}

void TestCheckDbAccess::init() {
    // Fails the test when the temporary folder could not be created.
    QVERIFY(m_dir.isValid());
}

// Left(column, integer) becomes substr(column,1,integer) and IsNull(column) becomes (column IS
// NULL). Blanks inside the call are dropped and the text around it is kept as written.
void TestCheckDbAccess::rewriteFunctions_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    // The exact text of the finishing update, irregular spacing included: only the two calls
    // change, and every other blank stays where it was.
    QTest::newRow("finishing update of the bill items")
        << QStringLiteral(
               "UPDATE 清单计价表 SET 类别 = ? , 文件名称= ?   where Left(来源,4)=? and  "
               "IsNull(类别)  ")
        << QStringLiteral("UPDATE 清单计价表 SET 类别 = ? , 文件名称= ?   where substr(来源,1,4)=? "
                          "and  (类别 IS NULL)  ");
    // Function names match in any letter case, and blanks before the parenthesis and around the
    // arguments vanish from the rewritten call.
    QTest::newRow("blanks and letter case")
        << QStringLiteral("where LEFT ( 来源 , 12 )=? and isnull( 类别 )")
        << QStringLiteral("where substr(来源,1,12)=? and (类别 IS NULL)");
    // A quoted name or a table-qualified name still counts as a column, and it is copied into the
    // result exactly as written.
    QTest::newRow("quoted and qualified column names")
        << QStringLiteral("IsNull(\"a b\") or Left(t.[来源],4)")
        << QStringLiteral("(\"a b\" IS NULL) or substr(t.[来源],1,4)");
    // When the argument is not a plain column, or the count is not an integer literal, the call is
    // left in place. Its name is put in double quotes with its own spelling and the following
    // blank kept, so the registered function runs.
    QTest::newRow("other arguments call the registered functions")
        << QStringLiteral("Left(来源 || 'x', 4) or IsNull(a + 1) or left (来源, n)")
        << QStringLiteral("\"Left\"(来源 || 'x', 4) or \"IsNull\"(a + 1) or \"left\" (来源, n)");
    // Names inside a string literal or a line comment, names with a prefix (MyLeft, x.Left), and a
    // LEFT that is not followed by a call are all left alone.
    QTest::newRow("texts, comments and other words untouched")
        << QStringLiteral("select 'IsNull(a)', MyLeft(a,4), x.Left(a,4) -- Left(a,4)\n from t "
                          "LEFT JOIN u")
        << QStringLiteral("select 'IsNull(a)', MyLeft(a,4), x.Left(a,4) -- Left(a,4)\n from t "
                          "LEFT JOIN u");
    // A doubled apostrophe does not end the literal, so IsNull(a) inside it stays, while the
    // IsNull(b) after it is rewritten.
    QTest::newRow("apostrophe doubled inside a text")
        << QStringLiteral("select 'it''s IsNull(a)', IsNull(b)")
        << QStringLiteral("select 'it''s IsNull(a)', (b IS NULL)");
}

void TestCheckDbAccess::rewriteFunctions() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlText::rewriteFunctions(sql), expected);
}

// Only the word exec, in any case and with any blanks around it, turns the rest into SELECT * FROM
// "name". Any other text is returned unchanged.
void TestCheckDbAccess::commandSql_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored query") << QStringLiteral("exec 目录表查询")
                                  << QStringLiteral("SELECT * FROM \"目录表查询\"");
    QTest::newRow("letter case and blanks")
        << QStringLiteral("  EXEC   总价表查询 ") << QStringLiteral("SELECT * FROM \"总价表查询\"");
    QTest::newRow("plain SQL") << QStringLiteral("select * from 目录表查询")
                               << QStringLiteral("select * from 目录表查询");
    // Exec must be a whole word: "execute x" stays as it is.
    QTest::newRow("a word starting with exec")
        << QStringLiteral("execute x") << QStringLiteral("execute x");
}

void TestCheckDbAccess::commandSql() {
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(SqlText::commandSql(command), expected);
}

// A quoted value always binds as text, even when it looks like a number. A bare value binds as a
// real only when its whole text is a number; anything else binds NULL, including empty text,
// blanks around the number, or SQL after the number.
void TestCheckDbAccess::bindsValues_data() {
    QTest::addColumn<SqlValue>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("text keeps its apostrophe")
        << SqlValue::quoted(QStringLiteral("O'Brien’s 墙")) << QStringLiteral("text")
        << QStringLiteral("O'Brien’s 墙");
    QTest::newRow("numeric text stays text") << SqlValue::quoted(QStringLiteral("12.50"))
                                             << QStringLiteral("text") << QStringLiteral("12.50");
    QTest::newRow("empty text") << SqlValue::quoted(QString()) << QStringLiteral("text")
                                << QString();
    // The bare text "12.500" is stored as the real 12.5 and reads back as "12.5"; likewise
    // "-1.5e2" is stored as -150.
    QTest::newRow("decimal literal") << SqlValue::bare(QStringLiteral("12.500"))
                                     << QStringLiteral("real") << QStringLiteral("12.5");
    QTest::newRow("signed with exponent") << SqlValue::bare(QStringLiteral("-1.5e2"))
                                          << QStringLiteral("real") << QStringLiteral("-150");
    QTest::newRow("letters are NULL")
        << SqlValue::bare(QStringLiteral("abc")) << QStringLiteral("null") << QString();
    QTest::newRow("empty is NULL")
        << SqlValue::bare(QString()) << QStringLiteral("null") << QString();
    QTest::newRow("blanks around a number are NULL")
        << SqlValue::bare(QStringLiteral(" 12")) << QStringLiteral("null") << QString();
    QTest::newRow("an injected statement is NULL")
        << SqlValue::bare(QStringLiteral("1); DROP TABLE 主材表; --")) << QStringLiteral("null")
        << QString();
}

// The value bound from a Statement, and from a StatementList made from the same Statement and
// from its UTF-8 text, the list's row followed by one more text: the same is stored each time.
void TestCheckDbAccess::bindsValues() {
    // The type column holds the expected typeof() result and the text column holds the expected
    // valueText() result.
    QFETCH(SqlValue, value);
    QFETCH(QString, type);
    QFETCH(QString, text);

    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    // The columns have no declared type, so what is stored is exactly what was bound.
    QVERIFY(connection.execute(QStringLiteral("CREATE TABLE 值 (v, w)")));
    const QString sql = QStringLiteral("INSERT INTO 值 (v) VALUES (?)");
    // First path: a Statement that carries its own value.
    QVERIFY2(connection.execute(Statement{sql, {value}}), qPrintable(connection.lastError()));
    StatementList list;
    // The list's first row is the same Statement; the second row is made from the SQL text and the
    // value's raw UTF-8 bytes. addText or addBare is chosen by the value's kind, so both rows must
    // bind the same way.
    list.append(Statement{sql, {value}});
    const QByteArray utf8 = value.text.toUtf8();
    list.add(sql);
    if (value.kind == SqlValue::Kind::Text)
        list.addText(QByteArrayView(utf8));
    else
        list.addBare(QByteArrayView(utf8));
    QCOMPARE(list.size(), 2);
    // This extra value follows each row's own value and fills the second place, w.
    const QByteArray more = QStringLiteral("更多").toUtf8();
    for (qsizetype row = 0; row < list.size(); ++row)
        QVERIFY2(connection.execute(QStringLiteral("INSERT INTO 值 (v, w) VALUES (?, ?)"), list,
                                    row, {&more, 1}),
                 qPrintable(connection.lastError()));
    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(QStringLiteral("SELECT typeof(v), v, w FROM 值 ORDER BY rowid")));
    // Three rows: one from the Statement, then one for each list row.
    QCOMPARE(records.recordCount(), 3);
    // The first row never bound w, so its NULL reads as empty text; the two list rows read 更多.
    for (const QString& w : {QString(), QStringLiteral("更多"), QStringLiteral("更多")}) {
        QCOMPARE(records.valueText(0), type);
        QCOMPARE(records.valueText(1), text);
        QCOMPARE(records.valueText(2), w);
        records.moveNext();
    }
    // A row with fewer values than the text has places is refused, and says why.
    QVERIFY(!connection.execute(QStringLiteral("INSERT INTO 值 (v, w) VALUES (?, ?)"), list, 0));
    // Row 0 holds one value and no extra is given, while the text has two places.
    QCOMPARE(connection.lastError(), QStringLiteral("语句有2个参数，却给了1个值"));
    // The refused execute leaves the connection able to run the next query.
    QVERIFY(records.open(QStringLiteral("SELECT count(*) FROM 主材表")));
}

// The same text is first run with a bound 1, then opened with no values, where `? IS NULL` must
// give 1. An earlier binding never carries over to a later run of the same text.
void TestCheckDbAccess::textWithoutValuesBindsNothing() {
    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    const QString sql = QStringLiteral("SELECT ? IS NULL");
    QVERIFY(connection.execute(Statement{sql, {SqlValue::bare(QStringLiteral("1"))}}));
    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(sql));
    QCOMPARE(records.valueInteger(0), 1);
}

// IsNull gives 1 only for NULL, not for empty text. Left counts characters, not bytes ('综合单价', 2
// gives '综合'), returns the whole text when the count runs past the end, turns a number into its
// text (12345 gives '123'), and gives NULL for NULL.
void TestCheckDbAccess::accessFunctions_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    QTest::newRow("IsNull of NULL") << QStringLiteral("IsNull(NULL)") << QStringLiteral("1");
    QTest::newRow("IsNull of an empty text") << QStringLiteral("IsNull('')") << QStringLiteral("0");
    QTest::newRow("Left counts characters")
        << QStringLiteral("Left('综合单价', 2)") << QStringLiteral("综合");
    QTest::newRow("Left beyond the end") << QStringLiteral("Left('ab', 5)") << QStringLiteral("ab");
    QTest::newRow("Left of a number") << QStringLiteral("Left(12345, 3)") << QStringLiteral("123");
    QTest::newRow("Left of NULL") << QStringLiteral("typeof(Left(NULL, 2))")
                                  << QStringLiteral("null");
    QTest::newRow("Left of an expression")
        << QStringLiteral("Left('00' || '012345', 4)") << QStringLiteral("0001");
}

// The expression is run as a one-column SELECT and compared as text.
void TestCheckDbAccess::accessFunctions() {
    QFETCH(QString, expression);
    QFETCH(QString, result);
    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    RecordSet records;
    records.attach(&connection);
    QVERIFY2(records.open(QStringLiteral("SELECT ") + expression),
             qPrintable(connection.lastError()));
    QCOMPARE(records.valueText(0), result);
}

// Imitates an import: rows of an earlier file are already labelled, and the rows added later have
// a NULL 类别. The update labels only rows whose 来源 starts with the given code and that are still
// unlabelled.
void TestCheckDbAccess::finishingUpdatesLabelOnlyTheirRows() {
    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    QVERIFY(connection.beginTransaction());
    const QString insert =
        QStringLiteral("INSERT  INTO 清单计价表 (来源, 项目名称, 单价) VALUES (?, ?, ?)");
    const auto row = [&](const char* source, const char* name) {
        return connection.execute(Statement{insert,
                                            {SqlValue::quoted(QString::fromUtf8(source)),
                                             SqlValue::quoted(QString::fromUtf8(name)),
                                             SqlValue::bare(QStringLiteral("1"))}});
    };
    QVERIFY(row("0001000001", "earlier file"));
    // Labels every row inserted so far, as the finishing step of the earlier file would.
    QVERIFY(connection.execute(
        QStringLiteral("UPDATE 清单计价表 SET 类别 = 'T', 文件名称 = 'A.bsj\\土建'")));
    QVERIFY(row("0001000001", "土建"));
    QVERIFY(row("0002000001", "安装"));
    // Left('000', 4) gives '000', which matches neither code; '0003' matches no code either. Both
    // rows must stay unlabelled.
    QVERIFY(row("000", "short source"));
    QVERIFY(row("0003", "other unit project"));

    // The same text whose rewriting is checked in rewriteFunctions_data, run here on real rows.
    const QString update = QStringLiteral("UPDATE 清单计价表 SET 类别 = ? , 文件名称= ?   where "
                                          "Left(来源,4)=? and  IsNull(类别)  ");
    // Values go in the order of the places: 类别, 文件名称, then the four-character code.
    for (const auto& [code, category, name] :
         {std::tuple{"0001", "T", "B.bsj\\土建"}, std::tuple{"0002", "A", "B.bsj\\安装"}})
        QVERIFY(connection.execute(Statement{update,
                                             {SqlValue::quoted(QString::fromUtf8(category)),
                                              SqlValue::quoted(QString::fromUtf8(name)),
                                              SqlValue::quoted(QString::fromUtf8(code))}}));
    QVERIFY(connection.commitTransaction());

    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(
        QStringLiteral("SELECT 项目名称, 类别, 文件名称 FROM 清单计价表 ORDER BY rowid")));
    QStringList rows;
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        rows << records.valueText(0) + u'|' + records.valueText(1) + u'|' + records.valueText(2);
    // The earlier file's row keeps A.bsj despite its 0001 source, because its 类别 was no longer
    // NULL.
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("earlier file|T|A.bsj\\土建"),
                       QStringLiteral("土建|T|B.bsj\\土建"), QStringLiteral("安装|A|B.bsj\\安装"),
                       QStringLiteral("short source||"), QStringLiteral("other unit project||")}));
}

// Each statement must be refused before anything in it runs. 综合单价检查表 does not exist in the
// template, the value count is wrong in both directions, and neither DELETE of the two-statement
// text may run.
void TestCheckDbAccess::failuresKeepTheError_data() {
    QTest::addColumn<Statement>("statement");
    QTest::newRow("syntax error") << Statement{QStringLiteral("INSERT INTO 主材表 VALUE (1)"), {}};
    QTest::newRow("missing table") << Statement{QStringLiteral("select * from 综合单价检查表"), {}};
    QTest::newRow("fewer values than places")
        << Statement{QStringLiteral("INSERT INTO 主材表 (来源, 单价) VALUES (?, ?)"),
                     {SqlValue::quoted(QStringLiteral("0001"))}};
    QTest::newRow("more values than places") << Statement{
        QStringLiteral("INSERT INTO 主材表 (来源) VALUES (?)"),
        {SqlValue::quoted(QStringLiteral("0001")), SqlValue::bare(QStringLiteral("1"))}};
    QTest::newRow("two statements in one text")
        << Statement{QStringLiteral("DELETE FROM 目录表; DELETE FROM 主材表"), {}};
    QTest::newRow("empty text") << Statement{QStringLiteral("  "), {}};
}

void TestCheckDbAccess::failuresKeepTheError() {
    QFETCH(Statement, statement);
    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    // The statement must fail and leave its reason in lastError.
    QVERIFY(!connection.execute(statement));
    QVERIFY(!connection.lastError().isEmpty());
    // The connection stays usable, and nothing of the failed statement was run.
    QVERIFY(connection.execute(QStringLiteral("update 目录表 set 错误数量=1 where ID=1")));
    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(QStringLiteral("SELECT count(*) FROM 目录表")));
    // The template's 目录表 holds 18 rows, so this count shows that the DELETE FROM 目录表 of the
    // two-statement row never ran.
    QCOMPARE(records.valueInteger(0), 18);
}

void TestCheckDbAccess::openRefusesWhatIsNoDatabase() {
    Connection connection;
    QVERIFY(!connection.open(m_dir.filePath(QStringLiteral("missing.mdb"))));
    QVERIFY(!connection.isOpen());
    QVERIFY(!connection.lastError().isEmpty());
    // Opening a missing path must not create the file.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing.mdb"))));

    // The file is given some content because, as the gateway tests note, an empty file is taken as
    // an empty database. These 4096 bytes of 'x' are no database header.
    QFile text(m_dir.filePath(QStringLiteral("text.mdb")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    QVERIFY(!connection.open(text.fileName()));
    QVERIFY(!connection.isOpen());
    // A connection whose open failed refuses statements.
    QVERIFY(!connection.execute(QStringLiteral("select 1")));
}

void TestCheckDbAccess::openingAgainClosesFirst() {
    const QString first = freshDatabase();
    const QString second = freshDatabase();
    Connection connection;
    QVERIFY(connection.open(first));
    // The change below stays uncommitted when the second open happens.
    QVERIFY(connection.beginTransaction());
    QVERIFY(connection.execute(QStringLiteral("update 目录表 set 错误数量=9 where ID=1")));
    // Opening another file closes the first one, so the pending transaction is dropped.
    QVERIFY(connection.open(second));
    QCOMPARE(connection.path(), second);
    QVERIFY(!connection.inTransaction());

    // The uncommitted change to the first file is gone.
    QVERIFY(connection.open(first));
    RecordSet records;
    records.attach(&connection);
    QVERIFY(records.open(QStringLiteral("select 错误数量 from 目录表 where ID=1")));
    // 0 is the value in the template, so the update of 9 was rolled back.
    QCOMPARE(records.valueInteger(0), 0);
    connection.close();
    QVERIFY(!connection.isOpen());
}

void TestCheckDbAccess::transactions() {
    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    const Statement insert{QStringLiteral("INSERT INTO 主材表 (来源) VALUES (?)"),
                           {SqlValue::quoted(QStringLiteral("0001"))}};
    RecordSet records;
    records.attach(&connection);
    // Returns -1 when the query cannot be opened, so a failure cannot pass for zero rows.
    const auto count = [&] {
        return records.open(QStringLiteral("SELECT count(*) FROM 主材表")) ? records.valueInteger(0)
                                                                           : -1;
    };

    QVERIFY(connection.beginTransaction());
    QVERIFY(connection.inTransaction());
    QVERIFY(connection.execute(insert));
    QVERIFY(connection.execute(insert));
    // Rolling back discards both inserts.
    QVERIFY(connection.rollbackTransaction());
    QVERIFY(!connection.inTransaction());
    QCOMPARE(count(), 0);

    QVERIFY(connection.beginTransaction());
    QVERIFY(connection.execute(insert));
    QVERIFY(connection.commitTransaction());
    QVERIFY(connection.execute(insert)); // kept prepared across the commit
    // One row was committed inside the transaction and one was inserted after it.
    QCOMPARE(count(), 2);
    // Committing with no transaction open fails.
    QVERIFY(!connection.commitTransaction());

    // A kept statement follows a change of the schema; so does one kept across many other texts.
    QVERIFY(connection.execute(QStringLiteral("ALTER TABLE 主材表 RENAME TO 旧主材表")));
    QVERIFY(connection.execute(QStringLiteral("CREATE TABLE 主材表 (备注 TEXT, 来源 TEXT)")));
    QVERIFY(connection.execute(insert));
    // Three hundred different texts run between the two uses of the same insert.
    for (int i = 0; i < 300; ++i)
        QVERIFY(connection.execute(QStringLiteral("SELECT %1").arg(i)));
    QVERIFY(connection.execute(insert));
    // Only the two inserts made after the rename are in the new 主材表.
    QCOMPARE(count(), 2);
    QVERIFY(records.open(QStringLiteral("SELECT count(*) FROM 主材表 WHERE 备注 IS NULL AND "
                                        "来源 = '0001'")));
    QCOMPARE(records.valueInteger(0), 2);
}

void TestCheckDbAccess::recordSetValues() {
    Connection connection;
    QVERIFY(connection.open(freshDatabase()));
    RecordSet records;
    // A record set that is not attached to a connection cannot open.
    QVERIFY(!records.open(QStringLiteral("select 1"))); // not attached
    records.attach(&connection);
    // The second row holds computed values: 0.1 + 0.2, zeros, empty texts and 1e300.
    QVERIFY(
        records.open(QStringLiteral("select 12.5 as 单价, 7 as 数量, NULL as 空, '3.9' as 文本, "
                                    "'abc' as 字母, -2.7 as 负数 union all select 0.1 + 0.2, 0, "
                                    "'', '', '', 1e300")));
    QVERIFY(records.isOpen());
    QCOMPARE(records.recordCount(), 2);
    QCOMPARE(records.fieldCount(), 6);
    QCOMPARE(records.fieldName(0), QStringLiteral("单价"));
    // A field number past the last column gives an empty name.
    QCOMPARE(records.fieldName(9), QString());

    records.moveFirst();
    QCOMPARE(records.valueText(0), QStringLiteral("12.5"));
    // valueInteger cuts off the fraction (12.5 gives 12, -2.7 gives -2), reads the leading number
    // of a text ('3.9' gives 3), and gives 0 for letters or NULL.
    QCOMPARE(records.valueInteger(0), 12);
    QCOMPARE(records.valueText(1), QStringLiteral("7"));
    QCOMPARE(records.valueText(2), QString());
    QCOMPARE(records.valueInteger(2), 0);
    QCOMPARE(records.valueInteger(3), 3);
    QCOMPARE(records.valueInteger(4), 0);
    QCOMPARE(records.valueInteger(5), -2);
    QCOMPARE(records.value(0).toDouble(), 12.5);
    records.moveNext();
    // The double sum reads back as "0.3", not with the full binary tail of the sum.
    QCOMPARE(records.valueText(0), QStringLiteral("0.3"));
    QCOMPARE(records.valueText(5), QStringLiteral("1e+300"));
    records.moveNext();
    // Past the last row, atEnd is true and values read as empty.
    QVERIFY(records.atEnd());
    QCOMPARE(records.valueText(0), QString());

    // An exec of a query that does not exist fails and leaves the record set closed with no rows.
    QVERIFY(!records.open(QStringLiteral("exec 没有这个查询")));
    QVERIFY(!records.isOpen());
    QCOMPARE(records.recordCount(), 0);
    records.close();
    QVERIFY(!records.isOpen());
}

QTEST_GUILESS_MAIN(TestCheckDbAccess)
#include "tst_checkdbaccess.moc"
