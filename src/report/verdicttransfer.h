#pragma once

#include "outcome.h"
#include "verdicts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct Settings;

// Verdicts moving between databases and files: taken over from an earlier check database,
// listed as CSV, read back from a CSV edited in a spreadsheet.

// Who writes and the settings the findings depend on (logged when they change): the reviewer
// the settings name (else the system user), the price tolerance and the analyses' thresholds.
Verdicts::Context ReviewContext(const Settings& settings);

// Every finding of a check database as the reports show it unnarrowed, in tab and row order.
// False (with the reason) when the file cannot be read as reports.
bool ReadFindingKeys(const QString& databasePath, std::vector<Verdicts::FindingKey>& keys,
                     QString& error);

// How a carry-forward went: the verdicts taken over, those whose finding is gone (logged as
// 已消失), and the findings of the new database without an earlier verdict (未审).
struct CarryResult {
    Outcome outcome;
    int carried = 0;
    int gone = 0;
    int fresh = 0;
};

// Takes the verdicts of an earlier database (a check database or a saved report) over into a
// new check database, by finding key, in one transaction: the earlier log is copied first (in
// its order), then each verdict whose finding the new database shows is written as it was (its
// reviewer and time kept) and logged as 沿用, each other one is logged as 已消失, and settings
// that differ from those the earlier log last holds are logged as 设置. The new database gets
// the verdict tables even when the earlier one has no verdicts.
CarryResult CarryVerdictsForward(const QString& newDatabase, const QString& oldDatabase,
                                 const Verdicts::Context& context);

// The findings of a database with their verdicts as CSV (RFC 4180, UTF-8, CRLF): 键, 报表,
// 检查结果, 投标文件, 单位工程, 项目, 审查结论, 审查意见, 审查人, 时间; every finding of the
// reports (unnarrowed, 未审 ones with empty verdict columns), then verdicts whose finding the
// reports do not show.
bool VerdictsCsv(const QString& databasePath, QByteArray& csv, QString& error);

// How an import went: verdicts changed, and the rows not taken, each with its line number and
// why ("未知的键", a verdict that is none of 确认/排除/需澄清, 排除 without a note).
struct ImportResult {
    Outcome outcome;
    int changed = 0;
    QStringList rejected;
};

// Reads verdicts from a CSV with the columns 键, 审查结论 and 审查意见 (others ignored) and writes
// those whose key is a finding of the database (logged as 导入); rows that match nothing or are
// refused are reported in rejected and change nothing.
ImportResult ImportVerdictsCsv(const QString& databasePath, const QByteArray& csv,
                               const Verdicts::Context& context);
