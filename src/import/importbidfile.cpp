#include "importbidfile.h"

#include "appstate.h"
#include "checknames.h"
#include "connection.h"
#include "dbftable.h"
#include "importcontext.h"
#include "itemmapping.h"
#include "materialmapping.h"
#include "numbertext.h"
#include "progress.h"
#include "projectmapping.h"
#include "rowlabels.h"
#include "splitbidfile.h"

#include <algorithm>

namespace {

// Place of a Segment within its unit project's group of 13 (1 … 13); 0 before the groups.
int groupPlace(int number) {
    return number > 16 ? (number - 17) % 13 + 1 : 0;
}

bool isMemoSegment(int number) {
    return groupPlace(number) == 2;
}

// The records a mapping walks: the header's count, but never more than the Segment can hold,
// so a damaged count does not turn into millions of empty statements.
qint64 recordsHeld(const DbfTable& table, qint64 count, qsizetype segmentSize) {
    const qint64 fields = table.fieldNames.size();
    const qint64 held = fields > 0 ? (table.cellCount() + fields - 1) / fields : segmentSize;
    return std::clamp<qint64>(count, 0, held);
}

void mapSegment(ImportContext& context, qsizetype index, const DbfTable& table, qint64 records,
                Progress& progress) {
    const int number = context.selectedSegments.at(index).number;
    switch (number) {
    case 1:
        MapProjectList(table, records, context, progress);
        return;
    case 3:
        MapPriceSummary(table, records, context, progress);
        return;
    case 10:
        MapMaterials(table, records, context, progress);
        return;
    case 13:
        MapLabourMaterialMachine(table, records, context, progress);
        return;
    default:
        break;
    }
    switch (groupPlace(number)) {
    case 1: {
        // The memo Segment is the next one kept, when it is this group's second Segment.
        QByteArrayView memo;
        if (index + 1 < context.selectedSegments.size() &&
            context.selectedSegments.at(index + 1).number == number + 1)
            memo = context.selectedSegments.at(index + 1).bytes;
        MapBillItems(table, records, memo, context, progress);
        return;
    }
    case 3:
        MapCoefficientItems(table, records, context, progress);
        return;
    case 5:
        MapUnpricedMaterials(table, records, context, progress);
        return;
    case 7:
        MapMeasuresOne(table, records, context, progress);
        return;
    case 9:
        MapMeasuresTwo(table, records, context, progress);
        return;
    default:
        return;
    }
}

// The most that mapping one record of the table can cost: at most 24 values per statement,
// one statement per record (two for the unpriced materials; the project list's records are
// unit projects, which later get four labelling updates each), and new texts made of the
// record's cells (at most twice theirs, on average over the table).
qint64 recordCostBound(int number, const DbfTable& table, qint64 records) {
    constexpr qint64 MostValues = 24;
    const qint64 statements = number == 1 ? 5 : groupPlace(number) == 5 ? 2 : 1;
    qint64 text = 0;
    for (qsizetype k = 0; k < table.cellCount(); ++k)
        text += table.cell(k).size();
    return StatementList::bytesFor(statements, statements * MostValues, 0) +
           2 * text / qMax<qint64>(records, 1) + 64;
}

// The unit projects of the project list and the labelling updates they will get.
qint64 unitProjectBytes(const ImportContext& context) {
    qint64 bytes = 0;
    for (const UnitProject& unit : context.unitProjectList)
        bytes += qint64(sizeof(UnitProject)) + ImportBudget::stringBytes(unit.code.size()) +
                 ImportBudget::stringBytes(unit.category.size()) +
                 2 * ImportBudget::stringBytes(unit.name.size() + context.fileName.size() + 1) +
                 4 * (qint64(sizeof(Statement)) + 32 + 3 * qint64(sizeof(SqlValue)));
    return bytes;
}

// Maps the table of Segment index onto statements, as many of its records as the budget can
// pay for, and pays for what the mapping made.
void mapWithinBudget(ImportContext& context, qsizetype index, const DbfTable& table, qint64 records,
                     Progress& progress) {
    const int number = context.selectedSegments.at(index).number;
    const qint64 bound = recordCostBound(number, table, records);
    if (!context.budget.take(records * bound)) {
        records = qMax<qint64>(context.budget.left(), 0) / bound;
        context.budget.force(records * bound);
    }
    // What the mapping pays for as it goes (memo texts) is counted below with the statements:
    // what the statement list holds more than before.
    const qint64 before = context.importStatements.heldBytes();
    const qint64 left = context.budget.left();
    mapSegment(context, index, table, records, progress);
    context.budget.giveBack(records * bound + left - context.budget.left());
    qint64 made = number == 1 ? unitProjectBytes(context) : 0;
    made += context.importStatements.heldBytes() - before;
    context.budget.force(made);
}

QString fileNameOf(const QString& path) {
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

// The catalogue's tolerance note, the last statement of every BidFile.
Statement toleranceNoteUpdate(float tolerance) {
    return {QStringLiteral("UPDATE 目录表 SET 检查项目 = ? where  ID=11  "),
            {SqlValue::quoted(
                CheckNames::ToleranceNote(NumberText::g6(static_cast<double>(tolerance))))}};
}

// The UPDATEs that label the rows of this BidFile where they are staged: the detail rows per
// unit project, the detail rows no unit project claimed, and the summary rows.
qsizetype labellingUpdateCount(const ImportContext& context) {
    return context.unitProjectList.size() * 4 + 4 + 3;
}

QList<Statement> labellingUpdates(const ImportContext& context) {
    const QString detailSql[] = {
        QStringLiteral("UPDATE 措施费表 SET 类别 = ? , 文件名称= ?  where Left(来源,4)=? and "
                       "IsNull(类别) "),
        QStringLiteral("UPDATE 工料机表 SET 类别 = ? , 文件名称= ?   where Left(来源,4)=? and "
                       "IsNull(类别)  "),
        QStringLiteral("UPDATE 清单计价表 SET 类别 = ? , 文件名称= ?   where Left(来源,4)=? and  "
                       "IsNull(类别)  "),
        QStringLiteral("UPDATE 主材表 SET 类别 = ? , 文件名称= ?  where Left(来源,4)=?  and  "
                       "IsNull(类别)  "),
    };
    QList<Statement> updates;
    for (const UnitProject& unit : context.unitProjectList) {
        const QString label = context.fileName + QLatin1Char('\\') + unit.name;
        for (const QString& sql : detailSql)
            updates.append({sql,
                            {SqlValue::quoted(unit.category), SqlValue::quoted(label),
                             SqlValue::quoted(unit.code)}});
    }

    // Detail rows still without a category belong to this file but to none of its unit
    // projects; they get an empty category and the file's name, so that a later file's
    // unit project with a matching code does not claim them.
    const QString unmatchedSql[] = {
        QStringLiteral("UPDATE 措施费表 SET 类别 = ? , 文件名称= ?  where IsNull(类别) "),
        QStringLiteral("UPDATE 工料机表 SET 类别 = ? , 文件名称= ?  where IsNull(类别) "),
        QStringLiteral("UPDATE 清单计价表 SET 类别 = ? , 文件名称= ?  where IsNull(类别) "),
        QStringLiteral("UPDATE 主材表 SET 类别 = ? , 文件名称= ?  where IsNull(类别) "),
    };
    for (const QString& sql : unmatchedSql)
        updates.append({sql, {SqlValue::quoted(QString()), SqlValue::quoted(context.fileName)}});

    const QString summarySql[] = {
        QStringLiteral("UPDATE 工程项目简介表 SET 文件名称 = ? where  IsNull(文件名称)  "),
        QStringLiteral("UPDATE 专业工程列表 SET 文件名称 = ? where  IsNull(文件名称)  "),
        QStringLiteral("UPDATE 总价汇总表 SET 文件名称 = ? where  IsNull(文件名称)  "),
    };
    for (const QString& sql : summarySql)
        updates.append({sql, {SqlValue::quoted(context.fileName)}});
    return updates;
}

// The connection is left open (the caller closes a file it opened).
Outcome failDatabase(Connection& connection, const QString& what, const QString& checkDatabase) {
    const QString error = connection.lastError();
    if (connection.inTransaction())
        connection.rollbackTransaction();
    return Outcome::failed(PromptIcon::Error, QStringLiteral("错误提示："),
                           what + checkDatabase +
                               (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
}

// The tables that a BidFile's statements write.
const char16_t* const ImportTables[] = {u"工程项目简介表", u"专业工程列表", u"总价汇总表",
                                        u"清单计价表",     u"措施费表",     u"主材表",
                                        u"工料机表"};

QString quotedName(const char16_t* table) {
    return QLatin1Char('"') + QString::fromUtf16(table) + QLatin1Char('"');
}

// A BidFile's rows are written into empty temporary tables of the same names and columns
// first. Unqualified names find a temporary table before the CheckDatabase's own, so the
// statements keep their texts, and the finishing updates' "IsNull(类别)" conditions look at
// this file's few thousand rows only, instead of scanning (or indexing) the rows of every
// earlier file. The labelled rows then move into the CheckDatabase's tables with one
// INSERT ... SELECT per table. The temporary tables belong to the transaction: a rollback
// removes them as well. A table missing from the CheckDatabase is not staged; the statements
// for it are then rejected and reported like any other.
QStringList createStagingTables(Connection& connection) {
    QStringList staged;
    for (const char16_t* table : ImportTables) {
        const QString name = quotedName(table);
        if (connection.execute(
                QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM main.%1 WHERE 0").arg(name)))
            staged << name;
    }
    return staged;
}

bool moveStagedRows(Connection& connection, const QStringList& staged) {
    for (const QString& name : staged) {
        if (!connection.execute(
                QStringLiteral("INSERT INTO main.%1 SELECT * FROM temp.%1 ORDER BY rowid")
                    .arg(name)) ||
            !connection.execute(QStringLiteral("DROP TABLE temp.%1").arg(name)))
            return false;
    }
    return true;
}

// Steps of the engine between two pumps while the staged rows move (a few milliseconds).
constexpr int MovePumpSteps = 20000;

// Opens the CheckDatabase to receive BidFiles. The file's rows are not forced to the disk at
// every BidFile's commit: the check database is rebuilt from the bids by running the check
// again, a crash of the program still rolls an unfinished file back, and the run's last commit
// (the check counts) syncs the whole file. Twenty forced writes per run would cost more than
// reading the bids.
bool openForImport(Connection& connection, const QString& checkDatabase) {
    if (!connection.open(checkDatabase))
        return false;
    connection.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    return true;
}

Outcome stopDatabasePhase(Connection& connection) {
    connection.rollbackTransaction();
    return Outcome::stopped();
}

} // namespace

Outcome PrepareBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                       Progress& progress, Decryptor& decryptor) {
    context.fileName = fileNameOf(bidFile);

    // Phase 1: the Segments the checks need.
    Outcome outcome = SplitBidFile(bidFile, context, settings, progress, decryptor);
    if (!outcome.isFinished())
        return outcome;
    const auto stopped = [&] {
        outcome.stop();
        return outcome;
    };
    bool budgetReported = false;

    // Phase 2: every kept table read and turned into statements, in Segment order, within
    // the file's budget. A Segment's bytes go as soon as it is mapped (a memo Segment's once
    // the bill items before it are).
    for (qsizetype i = 0; i < context.selectedSegments.size(); ++i) {
        const Segment& segment = context.selectedSegments.at(i);
        const int number = segment.number;
        if (!isMemoSegment(number)) {
            DbfTable table;
            const qint64 left = context.budget.left();
            const qint64 count = ReadDbfTable(segment.bytes, table, progress, &context.budget);
            const qint64 tableCost = left - context.budget.left();
            progress.setMaximum(count);
            if (!progress.running())
                return stopped();
            mapWithinBudget(context, i, table, recordsHeld(table, count, segment.bytes.size()),
                            progress);
            context.budget.giveBack(tableCost);
            if (!progress.running())
                return stopped();
        }
        context.selectedSegments[i].bytes = QByteArray();
        if (context.budget.ranOut() && !budgetReported) {
            budgetReported = true;
            context.incompleteReasons
                << QStringLiteral(
                       "数据量超出了一个标书文件能有的范围，第 %1 段起的数据没有全部读出")
                       .arg(number);
        }
    }
    // The Segments are no longer needed; only the statements go on.
    context.selectedSegments.clear();
    // A file without a single table row (not a BidFile, cut short, or without its tables)
    // still counts as imported, so that the run goes on; the reviewer is told, because its
    // bidder would otherwise look like one without findings.
    context.nothingFound = context.importStatements.isEmpty();

    // Phase 3 begins: the catalogue's tolerance note (the rows are labelled as they are written).
    context.importStatements.append(toleranceNoteUpdate(settings.priceTolerance));
    if (!progress.running())
        return stopped();
    return outcome;
}

Outcome WritePreparedBidFile(ImportContext& context, const QString& checkDatabase,
                             Connection& connection, Progress& progress) {
    // Phase 3 ends: everything written in one transaction.
    if (connection.isOpen() && connection.path() == checkDatabase)
        return WritePreparedBidFile(context, connection, progress);
    if (!openForImport(connection, checkDatabase)) {
        Outcome failed =
            failDatabase(connection, QStringLiteral("打开数据库文件失败："), checkDatabase);
        connection.close();
        return failed;
    }
    Outcome outcome = WritePreparedBidFile(context, connection, progress);
    connection.close();
    return outcome;
}

ImportSession::ImportSession(Connection& connection, const QString& checkDatabase)
    : m_connection(connection) {
    if (!openForImport(connection, checkDatabase))
        connection.close();
}

ImportSession::~ImportSession() {
    m_connection.close();
}

Outcome WritePreparedBidFile(ImportContext& context, Connection& connection, Progress& progress) {
    const QString checkDatabase = connection.path();
    if (!connection.beginTransaction())
        return failDatabase(connection, QStringLiteral("数据库文件无法写入："), checkDatabase);

    // The rows go straight into the CheckDatabase's tables with their labels. A database whose
    // tables lack the label columns gets the rows staged and labelled afterwards instead, which
    // rejects and reports what cannot be written statement by statement.
    const bool labelInPlace = RowLabels::TablesTakeThem(connection);
    RowLabels labels(context);
    const QStringList staged = labelInPlace ? QStringList() : createStagingTables(connection);
    const QList<Statement> updates = labelInPlace ? QList<Statement>() : labellingUpdates(context);

    // The labelling updates, where they are needed, run before the file's last statement (the
    // tolerance note).
    const StatementList& statements = context.importStatements;
    const qsizetype count = statements.size();
    const qsizetype total = count + updates.size();
    const qsizetype split = qMax<qsizetype>(count - 1, 0);
    const auto executeAt = [&](qsizetype k) {
        if (k >= split && k < split + updates.size())
            return connection.execute(updates.at(k - split));
        const qsizetype row = k < split ? k : k - updates.size();
        return labelInPlace ? labels.execute(connection, statements, row)
                            : connection.execute(statements.sql(row), statements, row);
    };
    // The bar counts the labelling steps also where the rows are labelled as they are written
    // (they pass once the statements have run), so that it measures a file the same way.
    const qsizetype steps = count + labellingUpdateCount(context);
    progress.setMaximum(steps);
    progress.setStatus(QStringLiteral("导入到数据库"));
    qint64 rejected = 0;
    QString firstError;
    for (qsizetype k = 0; k < steps; ++k) {
        if (k < total && !executeAt(k)) {
            if (rejected++ == 0)
                firstError = connection.lastError();
        }
        progress.setPosition(k + 1);
        progress.pump();
        if (!progress.running())
            return stopDatabasePhase(connection);
    }
    // Moving staged rows into the CheckDatabase's tables (and their indexes) is one statement per
    // table, a good part of the phase for a large file: the progress is pumped while it runs,
    // and a stop asked for meanwhile interrupts it and rolls the file back. A stop asked for
    // before the commit rolls the file back as well.
    connection.watch(MovePumpSteps, [&progress] {
        progress.pump();
        return progress.running();
    });
    const bool moved = moveStagedRows(connection, staged);
    connection.watch(0, {});
    progress.pump();
    if (!progress.running())
        return stopDatabasePhase(connection);
    if (!moved || !connection.commitTransaction())
        return failDatabase(connection, QStringLiteral("数据库文件写入失败："), checkDatabase);
    progress.setPosition(0);
    progress.setStatus(QString());

    // A file cut short or damaged is not passed off as complete (when nothing at all was found,
    // the next message says so instead).
    Outcome outcome;
    if (context.incomplete() && !context.nothingFound)
        outcome.notify(
            PromptIcon::Question, QStringLiteral("错误提示："),
            QStringLiteral("文件 %1 不完整：%2，只导入了能读出的部分。")
                .arg(context.fileName, context.incompleteReasons.join(QStringLiteral("；"))));
    if (context.nothingFound)
        outcome.notify(PromptIcon::Information, QStringLiteral("提示："),
                       QStringLiteral("文件 %1 中没有找到投标数据，该文件没有导入任何数据。")
                           .arg(context.fileName));
    if (rejected > 0)
        outcome.notify(PromptIcon::Information, QStringLiteral("提示："),
                       QStringLiteral("文件 %1 有 %2 条数据未能写入数据库。第一个错误：%3")
                           .arg(context.fileName, QString::number(rejected), firstError));
    return outcome;
}

Outcome ImportBidFile(const QString& bidFile, const QString& checkDatabase, ImportEnvironment& env,
                      bool* incomplete) {
    ImportContext context;
    if (incomplete)
        *incomplete = false;
    Outcome outcome = PrepareBidFile(bidFile, context, env.settings, env.progress, env.decryptor);
    if (!outcome.isFinished())
        return outcome;
    outcome.absorb(WritePreparedBidFile(context, checkDatabase, env.connection, env.progress));
    if (incomplete)
        *incomplete = outcome.isFinished() && context.incomplete();
    return outcome;
}
