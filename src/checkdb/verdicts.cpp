/*
 * Keeps the reviewer's verdicts on findings in two SQLite tables of the check database, and logs
 * every change to them. read and readLog return nothing unless hasTables finds both tables. write
 * opens its own transaction and creates the tables there. It logs changed settings first, then
 * compares each change with the records read inside that same transaction. It puts or deletes the
 * verdict row, appends one log row per real change, and rolls the whole call back on the first
 * failure. The lower helpers (createTables, putRecords, appendLog, logSettings) run no transaction
 * of their own, so their caller decides what is committed together.
 */
#include "verdicts.h"

#include "connection.h"
#include "sqlstatement.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

namespace Verdicts {

namespace {

const QString Separator = QStringLiteral(" | ");

// The backslash is doubled before '|' is escaped; the other order would double the backslash just
// added. With this, tab "a | b" and label "c" give "a \| b | c", while tab "a" and label "b | c"
// give "a | b \| c", so the two keys differ.
QString escaped(QString part) {
    part.replace(u'\\', QStringLiteral("\\\\"));
    part.replace(u'|', QStringLiteral("\\|"));
    return part;
}

// IF NOT EXISTS lets createTables run on every write. 键 as primary key gives one row per finding,
// which putRecord's INSERT OR REPLACE relies on.
QString tableSql() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS 审查结论表 ("
        "键 TEXT PRIMARY KEY, 报表 TEXT, 检查结果 TEXT, 投标文件 TEXT, "
        "单位工程 TEXT, 项目 TEXT, 结论 TEXT, 意见 TEXT, 审查人 TEXT, 时间 TEXT)");
}

// 序号 as INTEGER PRIMARY KEY is assigned by SQLite when left out. insertLog leaves it out, which is
// why a LogEntry's number is never written.
QString logSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS 审查记录表 ("
                          "序号 INTEGER PRIMARY KEY, 时间 TEXT, 审查人 TEXT, 事项 TEXT, 键 TEXT, "
                          "原结论 TEXT, 原意见 TEXT, 新结论 TEXT, 新意见 TEXT)");
}

bool insertLog(Connection& connection, const LogEntry& entry, QString& error) {
    SqlStatement insert(connection,
                        QStringLiteral("INSERT INTO 审查记录表 (时间, 审查人, 事项, 键, 原结论, "
                                       "原意见, 新结论, 新意见) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // The array order must match the column list above, since placeholder i + 1 takes values[i].
    const QString values[] = {entry.time,       entry.reviewer, entry.event,      entry.key,
                              entry.oldVerdict, entry.oldNote,  entry.newVerdict, entry.newNote};
    for (int i = 0; i < 8; ++i)
        insert.bindText(i + 1, values[i]);
    if (!insert.run()) {
        error = insert.lastError();
        return false;
    }
    return true;
}

bool putRecord(Connection& connection, const Record& record, QString& error) {
    SqlStatement put(
        connection,
        QStringLiteral("INSERT OR REPLACE INTO 审查结论表 (键, 报表, 检查结果, 投标文件, "
                       "单位工程, 项目, 结论, 意见, 审查人, 时间) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The verdict goes in through text(), so Unreviewed is stored as '' and read back by fromText
    // as Unreviewed. This happens only for an Unreviewed that keeps a note, because write()
    // deletes the row otherwise.
    const QString values[] = {record.key,           record.finding.tab,  record.finding.label,
                              record.finding.bid,   record.finding.unit, record.finding.item,
                              text(record.verdict), record.note,         record.reviewer,
                              record.time};
    for (int i = 0; i < 10; ++i)
        put.bindText(i + 1, values[i]);
    if (!put.run()) {
        error = put.lastError();
        return false;
    }
    return true;
}

bool removeRecord(Connection& connection, const QString& key, QString& error) {
    // Deleting a key that has no row succeeds and changes nothing.
    SqlStatement remove(connection, QStringLiteral("DELETE FROM 审查结论表 WHERE 键 = ?"));
    remove.bindText(1, key);
    if (!remove.run()) {
        error = remove.lastError();
        return false;
    }
    return true;
}

// The value the log last holds for a setting, or none.
std::optional<QString> loggedSetting(Connection& connection, const QString& name) {
    // The latest log entry for this setting is the one with the highest 序号. Its value sits in 新结论,
    // as logSettings writes it.
    SqlStatement last(connection,
                      QStringLiteral("SELECT 新结论 FROM 审查记录表 WHERE 事项 = ? AND 键 = ? "
                                     "ORDER BY 序号 DESC LIMIT 1"));
    last.bindText(1, EventSetting);
    last.bindText(2, name);
    if (last.next())
        return last.columnText(0);
    return std::nullopt;
}

Outcome failedWrite(const QString& error) {
    // Every write failure is shown with the same icon and title, with the SQL error after the
    // fixed text.
    return Outcome::failed(PromptIcon::Question, QStringLiteral("错误提示"),
                           QStringLiteral("无法写入审查结论：") + error);
}

} // namespace

QString name(Verdict verdict) {
    switch (verdict) {
    case Verdict::Unreviewed:
        return QStringLiteral("未审");
    case Verdict::Confirmed:
        return QStringLiteral("确认");
    case Verdict::Dismissed:
        return QStringLiteral("排除");
    case Verdict::Clarify:
        return QStringLiteral("需澄清");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

QString text(Verdict verdict) {
    // An empty cell therefore reads back as not reviewed.
    return verdict == Verdict::Unreviewed ? QString() : name(verdict);
}

std::optional<Verdict> fromText(QStringView text) {
    // Surrounding whitespace is ignored, so " 确认 " gives Confirmed. "未审" matches through the loop,
    // because AllVerdicts includes Unreviewed. Any other text, such as "确定", gives nullopt.
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Verdict::Unreviewed;
    for (Verdict verdict : AllVerdicts)
        if (trimmed == name(verdict))
            return verdict;
    return std::nullopt;
}

QString FindingKey::text() const {
    // The part order is part of every stored key; changing it would make existing rows match no
    // finding.
    return QStringList{escaped(tab), escaped(label), escaped(bid), escaped(unit), escaped(item)}
        .join(Separator);
}

QString systemUserName() {
    // The first non-empty of the three variables wins; with none set, the home folder's name is
    // used.
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"})
        if (const QString user = qEnvironmentVariable(variable); !user.isEmpty())
            return user;
    return QDir::home().dirName();
}

QString now() {
    // Zero-padded fields make these strings sort in time order.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool hasTables(Connection& connection) {
    SqlStatement query(connection, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                                  "'table' AND name IN (?, ?)"));
    query.bindText(1, VerdictTable);
    query.bindText(2, LogTable);
    // The count is 2 only when both tables exist; a database with just one of them is treated as
    // having none.
    return query.next() && query.columnInt64(0) == 2;
}

bool createTables(Connection& connection, QString& error) {
    // Stops at the first failing statement with error set; tables already made stay unless the
    // caller rolls back.
    for (const QString& sql : {tableSql(), logSql()}) {
        SqlStatement create(connection, sql);
        if (!create.run()) {
            error = create.lastError();
            return false;
        }
    }
    return true;
}

Records read(Connection& connection) {
    Records records;
    if (!hasTables(connection))
        return records;
    SqlStatement query(connection,
                       QStringLiteral("SELECT 键, 报表, 检查结果, 投标文件, 单位工程, 项目, 结论, "
                                      "意见, 审查人, 时间 FROM 审查结论表 ORDER BY 键"));
    while (query.next()) {
        Record record;
        record.key = query.columnText(0);
        record.finding = {query.columnText(1), query.columnText(2), query.columnText(3),
                          query.columnText(4), query.columnText(5)};
        // A row whose 结论 fromText cannot read is skipped, not returned as Unreviewed.
        const std::optional<Verdict> verdict = fromText(query.columnText(6));
        if (!verdict)
            continue;
        record.verdict = *verdict;
        record.note = query.columnText(7);
        record.reviewer = query.columnText(8);
        record.time = query.columnText(9);
        records.emplace(record.key, record);
    }
    return records;
}

std::vector<LogEntry> readLog(Connection& connection) {
    std::vector<LogEntry> entries;
    if (!hasTables(connection))
        return entries;
    SqlStatement query(
        connection, QStringLiteral("SELECT 序号, 时间, 审查人, 事项, 键, 原结论, 原意见, 新结论, "
                                   "新意见 FROM 审查记录表 ORDER BY 序号"));
    // Rows come in 序号 order, so entries are in the order they were written.
    while (query.next())
        entries.push_back({query.columnInt64(0), query.columnText(1), query.columnText(2),
                           query.columnText(3), query.columnText(4), query.columnText(5),
                           query.columnText(6), query.columnText(7), query.columnText(8)});
    return entries;
}

bool appendLog(Connection& connection, const std::vector<LogEntry>& entries, QString& error) {
    // Stops at the first failure; entries inserted before it stay unless the caller's transaction
    // is rolled back.
    for (const LogEntry& entry : entries)
        if (!insertLog(connection, entry, error))
            return false;
    return true;
}

bool putRecords(Connection& connection, const std::vector<Record>& records, QString& error) {
    // Stops at the first failure like appendLog; records are written without any log entry.
    for (const Record& record : records)
        if (!putRecord(connection, record, error))
            return false;
    return true;
}

bool logSettings(Connection& connection, const Context& context, const QString& time,
                 QString& error) {
    for (const auto& [setting, value] : context.settings) {
        const std::optional<QString> logged = loggedSetting(connection, setting);
        // An unchanged value is not logged again. A setting never logged is logged with an empty
        // 原结论. Example: tolerance last logged "0.5" and now "1" gives 原结论 "0.5" and 新结论 "1".
        if (logged && *logged == value)
            continue;
        if (!insertLog(connection,
                       {0,
                        time,
                        context.reviewer,
                        EventSetting,
                        setting,
                        logged.value_or(QString()),
                        {},
                        value,
                        {}},
                       error))
            return false;
    }
    return true;
}

Outcome write(Connection& connection, const std::vector<Change>& changes, const Context& context,
              const QString& event, int* changed) {
    if (changed)
        *changed = 0;
    // This check runs before the transaction starts, so a refused call writes nothing, not even
    // the tables. A note of spaces counts as no note.
    for (const Change& change : changes)
        if (change.verdict == Verdict::Dismissed && change.note.trimmed().isEmpty())
            return Outcome::failed(PromptIcon::Error, RefusalTitle, DismissNeedsNote);

    // One time for every row and log entry of the call.
    const QString time = context.time.isEmpty() ? now() : context.time;
    QString error;
    if (!connection.beginImmediateTransaction())
        return failedWrite(connection.lastError());
    // Every failure after the transaction begins goes through here, so nothing of the call stays
    // in the file.
    const auto fail = [&connection](const QString& reason) {
        connection.rollbackTransaction();
        return failedWrite(reason);
    };
    if (!createTables(connection, error))
        return fail(error);

    if (!logSettings(connection, context, time, error))
        return fail(error);

    // Read inside the transaction, so the comparison below sees the rows this write will change.
    Records current = read(connection);
    int count = 0;
    for (const Change& change : changes) {
        // A finding without tab or label is skipped silently and not counted.
        if (!change.finding.isValid())
            continue;
        const QString key = change.finding.text();
        const auto before = current.find(key);
        const Verdict oldVerdict =
            before == current.end() ? Verdict::Unreviewed : before->second.verdict;
        const QString oldNote = before == current.end() ? QString() : before->second.note;
        // A blank note on Unreviewed becomes no note, so that change can remove the row. With any
        // other verdict the note is kept exactly as given.
        const QString note =
            change.verdict == Verdict::Unreviewed && change.note.trimmed().isEmpty() ? QString()
                                                                                     : change.note;
        // A change that alters neither verdict nor note is not written, logged or counted.
        if (oldVerdict == change.verdict && oldNote == note)
            continue;
        Record record{change.finding, key, change.verdict, note, context.reviewer, time};
        // Unreviewed with no note deletes the row; Unreviewed with a note keeps a row whose 结论 is
        // empty.
        const bool stored = change.verdict == Verdict::Unreviewed && note.isEmpty()
                                ? removeRecord(connection, key, error)
                                : putRecord(connection, record, error);
        if (!stored || !insertLog(connection,
                                  {0, time, context.reviewer, event, key, text(oldVerdict), oldNote,
                                   text(change.verdict), note},
                                  error))
            return fail(error);
        // Updating current makes a later change to the same key in this list compare against this
        // one, not against the table as read.
        current[key] = record;
        ++count;
    }
    if (!connection.commitTransaction())
        return fail(connection.lastError());
    // Set only after the commit, so a failed call leaves 0 from the start.
    if (changed)
        *changed = count;
    return Outcome::finished();
}

Outcome write(const QString& databasePath, const std::vector<Change>& changes,
              const Context& context, const QString& event, int* changed) {
    // The connection lives only for this call.
    Connection connection;
    if (!connection.open(databasePath))
        return failedWrite(databasePath + QStringLiteral("：") + connection.lastError());
    return write(connection, changes, context, event, changed);
}

} // namespace Verdicts
