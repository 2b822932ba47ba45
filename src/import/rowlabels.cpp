/*
 * Labels each row while a statement writes it. formOf rewrites an INSERT into one of the seven
 * labelled tables once and caches the widened text. execute runs that text with the statement's
 * values followed by the labels, and unitLabels picks a unit project's labels by the row's 来源. The
 * constructor builds the labels in the order of the context's unit project list, so the first unit
 * project whose code matches wins.
 */
#include "rowlabels.h"

#include "connection.h"
#include "importcontext.h"

#include <cstring>

namespace {

// The detail tables take both 类别 and 文件名称; the summary tables take 文件名称 only.
const char16_t* const DetailTables[] = {u"清单计价表", u"措施费表", u"主材表", u"工料机表"};
const char16_t* const SummaryTables[] = {u"工程项目简介表", u"专业工程列表", u"总价汇总表"};

// The table name from the INSERT head must match exactly, including case.
bool isOneOf(QStringView name, std::span<const char16_t* const> tables) {
    for (const char16_t* table : tables)
        if (name == QStringView(table))
            return true;
    return false;
}

// Byte length of the first n UTF-8 characters of text (as the Left function counts them).
qsizetype utf8Prefix(const char* text, qsizetype bytes, int n) {
    // Each outer step passes one lead byte and then its continuation bytes (10xxxxxx). For "AB中文X"
    // and n = 4 it stops after A, B and the two 3-byte characters, at 8. A text shorter than n
    // characters gives its whole length.
    qsizetype i = 0;
    while (i < bytes && n > 0) {
        ++i;
        while (i < bytes && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return i;
}

} // namespace

// m_unclaimed holds an empty category and the file name; each unit project gets its category and
// "FILE\NAME".
RowLabels::RowLabels(const ImportContext& context)
    : m_unclaimed{QByteArray(""), context.fileName.toUtf8()} {
    for (const UnitProject& unit : context.unitProjectList) {
        m_codes.append(unit.code.toUtf8());
        m_labels.append(
            {unit.category.toUtf8(), (context.fileName + QLatin1Char('\\') + unit.name).toUtf8()});
    }
}

bool RowLabels::TablesTakeThem(Connection& connection) {
    // WHERE 0 reads no rows, so the only result that counts is whether each statement runs with
    // those columns named.
    for (const char16_t* table : DetailTables)
        if (!connection.execute(
                QStringLiteral("SELECT 来源, 类别, 文件名称 FROM main.\"%1\" WHERE 0")
                    .arg(QString::fromUtf16(table))))
            return false;
    for (const char16_t* table : SummaryTables)
        if (!connection.execute(QStringLiteral("SELECT 文件名称 FROM main.\"%1\" WHERE 0")
                                    .arg(QString::fromUtf16(table))))
            return false;
    return true;
}

bool RowLabels::execute(Connection& connection, const StatementList& statements, qsizetype row) {
    const Form& form = formOf(statements.sql(row));
    switch (form.kind) {
    case Kind::None:
        return connection.execute(statements.sql(row), statements, row);
    case Kind::FileName:
        // A summary row gets only the file name, the second entry of m_unclaimed.
        return connection.execute(form.sql, statements, row, {&m_unclaimed[1], 1});
    case Kind::UnitProject: {
        // A statement without values has an empty source; a bare source claims no unit project.
        const bool bare =
            statements.valueCount(row) > 0 && statements.kind(row, 0) != StatementList::Kind::Text;
        const QByteArrayView source =
            statements.valueCount(row) > 0 ? statements.text(row, 0) : QByteArrayView("");
        return connection.execute(form.sql, statements, row,
                                  bare ? std::span<const QByteArray>(m_unclaimed)
                                       : unitLabels(source));
    }
    }
    return false;
}

// The mappings' texts are "INSERT INTO TABLE (COLUMNS) VALUES (VALUES)" with blanks anywhere
// between the parts; a text of any other form runs as it is.
const RowLabels::Form& RowLabels::formOf(const QString& sql) {
    // When the same shared string comes again, a match on data pointer and size skips the hash
    // lookup.
    if (m_lastForm && sql.constData() == m_lastSql.constData() && sql.size() == m_lastSql.size())
        return *m_lastForm;
    auto found = m_forms.find(sql);
    if (found == m_forms.end()) {
        Form form;
        const QStringView text = QStringView(sql).trimmed();
        const qsizetype open = text.indexOf(u'(');
        const qsizetype close = text.indexOf(u')');
        const qsizetype valuesOpen = text.indexOf(u'(', close + 1);
        // The words before the first '(' must be exactly INSERT, INTO and the table name; any
        // other head leaves the form as Kind::None.
        const QStringList head = text.left(open).toString().simplified().split(u' ');
        if (open > 0 && close > open && valuesOpen > close && text.endsWith(u')') &&
            head.size() == 3 && head[0].compare(u"INSERT", Qt::CaseInsensitive) == 0 &&
            head[1].compare(u"INTO", Qt::CaseInsensitive) == 0 &&
            text.sliced(close + 1, valuesOpen - close - 1)
                    .trimmed()
                    .compare(u"VALUES", Qt::CaseInsensitive) == 0) {
            const bool detail = isOneOf(head[2], DetailTables);
            if (detail || isOneOf(head[2], SummaryTables)) {
                form.kind = detail ? Kind::UnitProject : Kind::FileName;
                // For "INSERT INTO 主材表 (a, b) VALUES (?, ?)", the column list gets ", 类别, 文件名称"
                // before its ')', the text's final ')' is dropped, and ",?,?)" closes the values:
                // "INSERT INTO 主材表 (a, b, 类别, 文件名称) VALUES (?, ?,?,?)".
                form.sql =
                    text.left(close).toString() +
                    (detail ? QStringLiteral(", 类别, 文件名称") : QStringLiteral(", 文件名称")) +
                    text.sliced(close, text.size() - 1 - close) +
                    (detail ? QStringLiteral(",?,?)") : QStringLiteral(",?)"));
            }
        }
        // Texts of any other form are cached too, with Kind::None, so each text is parsed only
        // once.
        found = m_forms.insert(sql, form);
    }
    m_lastSql = sql;
    m_lastForm = &found.value();
    return *m_lastForm;
}

std::span<const QByteArray> RowLabels::unitLabels(QByteArrayView source) const {
    // Left(来源, 4) of the text the row holds: the source's UTF-8 form, cut after four characters.
    const qsizetype left = utf8Prefix(source.data(), source.size(), 4);
    // Codes are compared byte for byte with the cut source, so a code must equal the first four
    // characters, or the whole source when it is shorter.
    for (qsizetype u = 0; u < m_codes.size(); ++u)
        if (m_codes[u].size() == left &&
            std::memcmp(m_codes[u].constData(), source.data(), size_t(left)) == 0)
            return m_labels[u];
    // When no code matches, the row gets an empty category and the file name alone.
    return m_unclaimed;
}
