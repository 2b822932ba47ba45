/*
 * Dumps a SQLite database as text lines, using one RecordSet that is opened and closed in turn on
 * one Connection. It lists the tables from sqlite_master, reads each table's field names with a
 * query that returns no rows, and then selects every row as one string.
 */
#include "databasedump.h"

#include "connection.h"
#include "recordset.h"

QStringList DumpDatabase(const QString& path) {
    if (path.isEmpty())
        return {};
    Connection connection;
    RecordSet records;
    // The record set is attached before the connection opens, and it is reused for every query
    // below, so each query is closed before the next one opens.
    records.attach(&connection);
    if (!connection.open(path) ||
        !records.open(
            QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        return {QStringLiteral("<cannot read ") + path + u'>'};
    QStringList tables;
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        tables << records.valueText(0);
    records.close();
    QStringList result;
    for (const QString& table : std::as_const(tables)) {
        result << QStringLiteral("table ") + table;
        // Double quotes let table names with spaces or CJK characters be used as identifiers.
        const QString name = u'"' + table + u'"';
        // "where 0" returns no rows but still gives the field names.
        if (!records.open(QStringLiteral("select * from ") + name + QStringLiteral(" where 0")))
            return {QStringLiteral("<cannot read ") + table + u'>'};
        QStringList columns;
        for (int c = 0; c < records.fieldCount(); ++c)
            columns << QStringLiteral("quote(\"") + records.fieldName(c) + QStringLiteral("\")");
        records.close();
        if (!records.open(QStringLiteral("select ") + columns.join(QStringLiteral("||'|'||")) +
                          QStringLiteral(" from ") + name + QStringLiteral(" order by rowid")))
            return {QStringLiteral("<cannot read ") + table + u'>'};
        for (records.moveFirst(); !records.atEnd(); records.moveNext())
            result << records.valueText(0);
        records.close();
    }
    return result;
}
