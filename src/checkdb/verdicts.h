#pragma once

#include "outcome.h"

#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <vector>

class Connection;

// The reviewer's verdicts on the findings of a CheckDatabase and the log of every change, kept
// in two tables of the database itself. A database made before verdicts has neither table and
// is read as one without verdicts; the tables are made by the first write.
//
//   审查结论表  one row per finding that has a verdict
//     键 TEXT PRIMARY KEY   the finding key (FindingKey::text())
//     报表 TEXT             the report tab ("综合单价检查", "横向对比", …)
//     检查结果 TEXT         the check or analysis label of the finding ("单价为0", "缺项", …)
//     投标文件 TEXT         the bid file's name; for a pair of bids both, "A ↔ B" in name order
//     单位工程 TEXT         the unit project ('' when the finding has none)
//     项目 TEXT             项目编码, or material name and unit as "name [unit]" ('' for none)
//     结论 TEXT             确认 / 排除 / 需澄清 (a finding without a row is 未审)
//     意见 TEXT             the reviewer's note (required for 排除)
//     审查人 TEXT           who gave the verdict
//     时间 TEXT             when, local time "yyyy-MM-dd HH:mm:ss"
//
//   审查记录表  every change, in the order made (序号 ascending)
//     序号 INTEGER PRIMARY KEY
//     时间, 审查人 TEXT     when and by whom
//     事项 TEXT             修改 (a verdict given or changed), 沿用 (taken over from an earlier
//                           database), 已消失 (an earlier verdict whose finding no longer
//                           exists), 导入 (read from a CSV file), 设置 (a tolerance or threshold
//                           the findings depend on changed)
//     键 TEXT               the finding key; for 设置 the setting's name
//     原结论, 原意见 TEXT   before the change ('' for 未审); for 设置 the old value in 原结论
//     新结论, 新意见 TEXT   after it; for 设置 the new value in 新结论
//
// Every write is one immediate transaction on the file, committed before the call returns: a
// process killed right after a verdict leaves it in the database.
namespace Verdicts {

inline const QString VerdictTable = QStringLiteral("审查结论表");
inline const QString LogTable = QStringLiteral("审查记录表");

// The two columns every finding tab shows right of its own.
inline const QString VerdictColumn = QStringLiteral("审查结论");
inline const QString NoteColumn = QStringLiteral("审查意见");

enum class Verdict { Unreviewed, Confirmed, Dismissed, Clarify };
inline constexpr Verdict AllVerdicts[] = {Verdict::Unreviewed, Verdict::Confirmed,
                                          Verdict::Dismissed, Verdict::Clarify};

// "未审", "确认", "排除", "需澄清".
QString name(Verdict verdict);
// What a cell or a table holds: '' for 未审, else the name.
QString text(Verdict verdict);
// A cell's or a file's text: '' or "未审" is 未审; anything else but the three names is none.
std::optional<Verdict> fromText(QStringView text);

// The events of the log.
inline const QString EventChanged = QStringLiteral("修改");
inline const QString EventCarried = QStringLiteral("沿用");
inline const QString EventGone = QStringLiteral("已消失");
inline const QString EventImported = QStringLiteral("导入");
inline const QString EventSetting = QStringLiteral("设置");

// What identifies a finding across runs: only values of the finding's own row that come from
// the bid files, and its label. See FindingKeys (report module) for how a row gives them.
struct FindingKey {
    QString tab;   // the report tab
    QString label; // 检查结果
    QString bid;   // the bid file; for a pair "A ↔ B", the names in order
    QString unit;  // the unit project
    QString item;  // 项目编码, or "material name [unit]"

    // The key as stored: the five parts joined by " | ", a '|' or '\' inside a part escaped by
    // a '\', so that different parts never give the same key.
    QString text() const;
    bool isValid() const { return !tab.isEmpty() && !label.isEmpty(); }
};

struct Record {
    FindingKey finding;
    QString key;
    Verdict verdict = Verdict::Unreviewed;
    QString note;
    QString reviewer;
    QString time;
};
using Records = std::map<QString, Record>; // by key

// One verdict to write: a finding gets this verdict and note (Unreviewed removes its row).
struct Change {
    FindingKey finding;
    Verdict verdict = Verdict::Unreviewed;
    QString note;
};

struct LogEntry {
    qint64 number = 0;
    QString time;
    QString reviewer;
    QString event;
    QString key;
    QString oldVerdict;
    QString oldNote;
    QString newVerdict;
    QString newNote;
};

// Who writes, when, and the settings the findings were made with (name and value as text):
// a value that differs from the one the log last holds for that name is logged first (设置).
struct Context {
    QString reviewer;
    QString time; // empty: now
    std::vector<std::pair<QString, QString>> settings;
};

// The reviewer's name when the settings name none: the system user's.
QString systemUserName();
// Now, as the tables hold times.
QString now();

// The message and title a 排除 without a note is refused with.
inline const QString RefusalTitle = QStringLiteral("审查结论");
inline const QString DismissNeedsNote =
    QStringLiteral("排除一条检查结果必须填写审查意见，说明排除的理由。");

bool hasTables(Connection& connection);
// Reads every verdict; a database without the tables has none.
Records read(Connection& connection);
std::vector<LogEntry> readLog(Connection& connection);

// Writes the changes in one immediate transaction (the tables are made when missing); each
// change that alters a finding's verdict or note is logged (event, usually EventChanged). A
// change to 排除 without a note refuses the whole call (RefusalTitle, DismissNeedsNote) and
// writes nothing. Returns the number of verdicts changed through changed when given.
Outcome write(Connection& connection, const std::vector<Change>& changes, const Context& context,
              const QString& event = EventChanged, int* changed = nullptr);
// The same on a file: opened read-write for the call only.
Outcome write(const QString& databasePath, const std::vector<Change>& changes,
              const Context& context, const QString& event = EventChanged, int* changed = nullptr);

// Logs (设置) each setting of the context whose value differs from the one the log last holds
// for it; the tables must exist.
bool logSettings(Connection& connection, const Context& context, const QString& time,
                 QString& error);
// Appends log entries as they are (times and reviewers kept); numbers are given anew.
bool appendLog(Connection& connection, const std::vector<LogEntry>& entries, QString& error);
// Writes records as they are (reviewer and time kept), without logging.
bool putRecords(Connection& connection, const std::vector<Record>& records, QString& error);
bool createTables(Connection& connection, QString& error);

} // namespace Verdicts
