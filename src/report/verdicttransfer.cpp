/*
 * Moves reviewers' verdicts between check databases and CSV text. ReadFindingKeys loads a database
 * into a fresh ReportBook and takes its finding keys. CarryVerdictsForward, VerdictsCsv and
 * ImportVerdictsCsv each match stored verdict records to those keys by key text. Carrying forward
 * reads the old records and log through a read-only connection, then writes to the new database in
 * one immediate transaction that is rolled back on any failure. Export writes records through
 * appendRecord, and import parses them with parseCsv, checks each row and passes the accepted
 * changes to Verdicts::write.
 */
#include "verdicttransfer.h"

#include "appstate.h"
#include "connection.h"
#include "findingverdicts.h"
#include "loadcheckdatabase.h"
#include "numbertext.h"
#include "progress.h"
#include "reportbook.h"
#include "reportlayout.h"
#include "settingsfile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

using Verdicts::FindingKey;

const QString ErrorTitle = QStringLiteral("错误提示");

// Every failure in this file is shown with the question icon under ErrorTitle.
Outcome failed(const QString& text) {
    return Outcome::failed(PromptIcon::Question, ErrorTitle, text);
}

// Fixes the header and the field order of every exported row. Import finds 键, 审查结论 and 审查意见 by
// name, so the order of the other columns does not matter to it.
const QStringList CsvColumns = {
    QStringLiteral("键"),       QStringLiteral("报表"),     QStringLiteral("检查结果"),
    QStringLiteral("投标文件"), QStringLiteral("单位工程"), QStringLiteral("项目"),
    Verdicts::VerdictColumn,    Verdicts::NoteColumn,       QStringLiteral("审查人"),
    QStringLiteral("时间"),
};

// A field is quoted only when it holds a comma, a quote, CR or LF, and each inner quote is
// doubled: a"b becomes "a""b", while ab stays ab.
void appendField(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') &&
        !utf8.contains('\r')) {
        out.append(utf8);
        return;
    }
    out.append('"');
    // Working on UTF-8 bytes is enough here, because the bytes of a multi-byte character are all
    // 0x80 or above and never equal '"'.
    for (char ch : utf8) {
        if (ch == '"')
            out.append('"');
        out.append(ch);
    }
    out.append('"');
}

void appendRecord(QByteArray& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendField(out, fields[i]);
    }
    out.append("\r\n");
}

// RFC 4180 records of a UTF-8 text (a byte-order mark at the start is skipped).
QList<QStringList> parseCsv(const QByteArray& utf8) {
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // any records whether the current line has produced anything. This lets a last line without a
    // line break still yield a record, while a trailing line break adds no empty record.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                // Inside quotes, "" stands for one quote; a lone quote ends quoted mode, and any
                // text after it joins the same field.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens quoted mode anywhere in a field, not only at its start.
        if (ch == u'"') {
            quoted = true;
            any = true;
        } else if (ch == u',') {
            record << field;
            field.clear();
            any = true;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    // For example, the text a, with no line break gives the record [a, ""], because the comma set
    // any.
    if (any || !field.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

// Opens a file the reports may be read from; the reason when it is not one.
bool loadBook(const QString& path, ReportBook& book, QString& error) {
    // The tabs are built before loading, so the loaded rows fill a book with the report layout.
    BuildReportTabs(book);
    SilentProgress progress;
    // Unnarrowed: every finding the run made, whatever tolerance the reviewer reads with.
    const LoadResult loaded = LoadCheckDatabase(book, path, 0.0f, progress);
    if (!loaded.loaded()) {
        error = loaded.outcome.reason().text;
        return false;
    }
    return true;
}

} // namespace

Verdicts::Context ReviewContext(const Settings& settings) {
    Verdicts::Context context;
    // An empty reviewer setting falls back to the system user's name.
    context.reviewer = settings.reviewer.isEmpty() ? Verdicts::systemUserName() : settings.reviewer;
    context.settings = {
        {SettingsFile::ToleranceKey, NumberText::floatText(settings.priceTolerance)},
        {SettingsFile::DeviationKey, NumberText::g13(settings.deviationPercent)},
        {SettingsFile::IdenticalKey, QString::number(settings.identicalPricePercent)},
    };
    return context;
}

bool ReadFindingKeys(const QString& databasePath, std::vector<FindingKey>& keys, QString& error) {
    ReportBook book;
    if (!loadBook(databasePath, book, error))
        return false;
    keys = FindingVerdicts::findingKeys(book);
    return true;
}

CarryResult CarryVerdictsForward(const QString& newDatabase, const QString& oldDatabase,
                                 const Verdicts::Context& context) {
    CarryResult result;
    Verdicts::Records old;
    std::vector<Verdicts::LogEntry> oldLog;
    {
        // The block ends the read-only connection before the new database is opened for writing.
        Connection from;
        if (!QFileInfo::exists(oldDatabase) ||
            !from.open(oldDatabase, Connection::Mode::ReadOnly)) {
            result.outcome = failed(QStringLiteral("无法读取审查结论：") + oldDatabase +
                                    QStringLiteral("\n") + from.lastError());
            return result;
        }
        old = Verdicts::read(from);
        oldLog = Verdicts::readLog(from);
    }
    std::vector<FindingKey> keys;
    // Keys come from the new database before any write starts, so an unreadable new database fails
    // with nothing written.
    if (QString error; !ReadFindingKeys(newDatabase, keys, error)) {
        result.outcome = failed(newDatabase + QStringLiteral("：") + error);
        return result;
    }

    Connection to;
    if (!to.open(newDatabase) || !to.beginImmediateTransaction()) {
        result.outcome = failed(QStringLiteral("无法写入审查结论：") + to.lastError());
        return result;
    }
    const QString time = context.time.isEmpty() ? Verdicts::now() : context.time;
    QString error;
    // Each error after the transaction begins goes through fail, which rolls back, so the new
    // database gets no partial tables or log.
    const auto fail = [&](const QString& reason) {
        to.rollbackTransaction();
        result.outcome = failed(QStringLiteral("无法写入审查结论：") + reason);
        return result;
    };
    // The order keeps the log chronological: the earlier log is copied first, then the settings
    // entry, then the carried and gone entries.
    if (!Verdicts::createTables(to, error) || !Verdicts::appendLog(to, oldLog, error) ||
        !Verdicts::logSettings(to, context, time, error))
        return fail(error);

    QSet<QString> present;
    for (const FindingKey& key : keys)
        present.insert(key.text());
    std::vector<Verdicts::Record> carried;
    std::vector<Verdicts::LogEntry> entries;
    for (const auto& [key, record] : old) {
        const QString verdict = Verdicts::text(record.verdict);
        if (present.contains(key)) {
            carried.push_back(record);
            // A carried entry logs the same verdict and note as both old and new values.
            entries.push_back({0, time, context.reviewer, Verdicts::EventCarried, key, verdict,
                               record.note, verdict, record.note});
        } else {
            entries.push_back({0, time, context.reviewer, Verdicts::EventGone, key, verdict,
                               record.note, QString(), QString()});
            ++result.gone;
        }
    }
    if (!Verdicts::putRecords(to, carried, error) || !Verdicts::appendLog(to, entries, error))
        return fail(error);
    if (!to.commitTransaction())
        return fail(to.lastError());
    result.carried = static_cast<int>(carried.size());
    // Findings without an earlier verdict: with 10 keys and 7 carried, fresh is 3.
    result.fresh = static_cast<int>(keys.size()) - result.carried;
    return result;
}

bool VerdictsCsv(const QString& databasePath, QByteArray& csv, QString& error) {
    std::vector<FindingKey> keys;
    if (!ReadFindingKeys(databasePath, keys, error))
        return false;
    Verdicts::Records records;
    {
        Connection connection;
        // Keys are read before this connection opens, so a file that is not a report database
        // fails with the loader's reason.
        if (!connection.open(databasePath, Connection::Mode::ReadOnly)) {
            error = connection.lastError();
            return false;
        }
        records = Verdicts::read(connection);
    }
    csv.clear();
    appendRecord(csv, CsvColumns);
    QSet<QString> listed;
    for (const FindingKey& key : keys) {
        const QString text = key.text();
        listed.insert(text);
        const auto found = records.find(text);
        // A finding with no record is written with a default Record, whose fields fill its verdict
        // columns.
        const Verdicts::Record none;
        const Verdicts::Record& record = found == records.end() ? none : found->second;
        appendRecord(csv,
                     {text, key.tab, key.label, key.bid, key.unit, key.item,
                      Verdicts::text(record.verdict), record.note, record.reviewer, record.time});
    }
    // Verdicts whose finding the reports no longer show follow the findings, with their finding
    // fields taken from the stored record.
    for (const auto& [text, record] : records)
        if (!listed.contains(text))
            appendRecord(csv,
                         {text, record.finding.tab, record.finding.label, record.finding.bid,
                          record.finding.unit, record.finding.item, Verdicts::text(record.verdict),
                          record.note, record.reviewer, record.time});
    return true;
}

ImportResult ImportVerdictsCsv(const QString& databasePath, const QByteArray& csv,
                               const Verdicts::Context& context) {
    ImportResult result;
    const QList<QStringList> records = parseCsv(csv);
    // The first record is the header. Without 键 or 审查结论 the whole file is refused, but 审查意见 is
    // optional, since field returns an empty text for column -1.
    const QStringList header = records.isEmpty() ? QStringList() : records.first();
    const qsizetype keyColumn = header.indexOf(CsvColumns[0]);
    const qsizetype verdictColumn = header.indexOf(Verdicts::VerdictColumn);
    const qsizetype noteColumn = header.indexOf(Verdicts::NoteColumn);
    if (keyColumn < 0 || verdictColumn < 0) {
        result.outcome = failed(QStringLiteral("CSV 文件的第一行须有“键”和“审查结论”两列"));
        return result;
    }
    std::vector<FindingKey> keys;
    if (QString error; !ReadFindingKeys(databasePath, keys, error)) {
        result.outcome = failed(databasePath + QStringLiteral("：") + error);
        return result;
    }
    QHash<QString, FindingKey> findings;
    for (const FindingKey& key : keys)
        findings.insert(key.text(), key);

    std::vector<Verdicts::Change> changes;
    // Rows start after the header, and i + 1 numbers them counting the header as row 1.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QStringList& record = records[i];
        const auto field = [&record](qsizetype c) {
            return c >= 0 && c < record.size() ? record[c] : QString();
        };
        const QString line = QStringLiteral("第 %1 行：").arg(i + 1);
        const QString key = field(keyColumn);
        // Only a record with a single empty field counts as blank; a row of empty fields is
        // rejected as an unknown key.
        if (key.isEmpty() && record.size() <= 1)
            continue; // a blank line
        const auto finding = findings.constFind(key);
        if (finding == findings.cend()) {
            result.rejected << line + QStringLiteral("未知的键 ") + key;
            continue;
        }
        const std::optional<Verdicts::Verdict> verdict = Verdicts::fromText(field(verdictColumn));
        if (!verdict) {
            result.rejected << line + QStringLiteral("审查结论须为 确认、排除 或 需澄清：") +
                                   field(verdictColumn);
            continue;
        }
        const QString note = field(noteColumn);
        // A 排除 verdict needs a note that is not only whitespace.
        if (*verdict == Verdicts::Verdict::Dismissed && note.trimmed().isEmpty()) {
            result.rejected << line + Verdicts::DismissNeedsNote;
            continue;
        }
        changes.push_back({*finding, *verdict, note});
    }
    // Rejected rows do not block the others, and write is called even when no row was accepted;
    // result.changed receives its count.
    result.outcome =
        Verdicts::write(databasePath, changes, context, Verdicts::EventImported, &result.changed);
    return result;
}
