/*
 * Rewrites Access-style SQL text for SQLite. rewriteFunctions walks the text once: it copies
 * quoted texts, quoted names and comments unchanged through skippedLength, then looks at each bare
 * word. For an IsNull or Left not after a dot, rewriteCall uses Scanner to match a narrow argument
 * pattern and emits the built-in form. Otherwise the name is quoted when a parenthesis follows it.
 * Scanner is a cursor over a view that skips blanks before each token and reports how far it has
 * read. commandSql and quotedIdentifier turn an "exec NAME" command into a query of the named
 * view.
 */
#include "sqltext.h"

namespace SqlText {

namespace {

bool isIdentifierChar(QChar c) {
    // Code units at 0x80 and above count as name characters, so a Chinese name such as 目录表 reads
    // as one word.
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           (u >= u'0' && u <= u'9') || u == u'_' || u == u'$';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_text.size(); }

    void skipBlanks() {
        while (!atEnd() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    // Blanks are skipped first, so "( x )" matches as well as "(x)".
    bool take(QChar c) {
        skipBlanks();
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // A column name: a bare name that does not start with a digit or a name in "", [] or ``,
    // optionally qualified by one table name. Returns it as written, or an empty view.
    QStringView column() {
        skipBlanks();
        const qsizetype start = m_pos;
        if (!name())
            return {};
        // Only one qualifier is read. In "a.b.c" the column is "a.b", and the following take(')')
        // fails on the second dot.
        if (!atEnd() && m_text[m_pos] == u'.') {
            ++m_pos;
            if (!name())
                return {};
        }
        return m_text.sliced(start, m_pos - start);
    }

    QStringView integer() {
        skipBlanks();
        const qsizetype start = m_pos;
        while (!atEnd() && isDigit(m_text[m_pos]))
            ++m_pos;
        // A digit run glued to a name character, such as "3a", is refused. An empty run gives an
        // empty view. In "2.5" only "2" is read, and the ")" then fails to match.
        if (!atEnd() && isIdentifierChar(m_text[m_pos]))
            return {};
        return m_text.sliced(start, m_pos - start);
    }

private:
    bool name() {
        if (atEnd())
            return false;
        const QChar first = m_text[m_pos];
        const QChar close = first == u'"'   ? u'"'
                            : first == u'[' ? u']'
                            : first == u'`' ? u'`'
                                            : QChar();
        if (!close.isNull()) {
            const qsizetype end = m_text.indexOf(close, m_pos + 1);
            // An unclosed quoted name is refused, and so is an empty one such as "" or [].
            if (end < 0 || end == m_pos + 1)
                return false;
            m_pos = end + 1;
            return true;
        }
        // A bare name cannot start with a digit.
        if (!isIdentifierChar(first) || isDigit(first))
            return false;
        while (!atEnd() && isIdentifierChar(m_text[m_pos]))
            ++m_pos;
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// Tries to read "(column)" or "(column, digits)" right after a function name; on success
// appends the replacement and returns the length consumed.
qsizetype rewriteCall(QStringView word, QStringView rest, QString& out) {
    // rest starts right after the function name, so blanks before "(" are allowed. "IsNull( 名称 )"
    // becomes "(名称 IS NULL)", and the returned length reaches through ")".
    Scanner s(rest);
    if (!s.take(u'('))
        return 0;
    const QStringView column = s.column();
    if (column.isEmpty())
        return 0;
    if (word.compare(u"IsNull", Qt::CaseInsensitive) == 0) {
        if (!s.take(u')'))
            return 0;
        out += u'(' + column.toString() + QStringLiteral(" IS NULL)");
        return s.position();
    }
    // Left needs exactly a column, a comma and digits. "Left(编码, 4)" becomes "substr(编码,1,4)".
    if (!s.take(u','))
        return 0;
    const QStringView digits = s.integer();
    if (digits.isEmpty() || !s.take(u')'))
        return 0;
    out += QStringLiteral("substr(") + column.toString() + QStringLiteral(",1,") +
           digits.toString() + u')';
    return s.position();
}

// Length of the quoted text, identifier or comment that starts at i, or 0.
qsizetype skippedLength(QStringView sql, qsizetype i) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
        // A bracketed name closes at the first "]"; only quotes can be doubled inside.
        const QChar close = c == u'[' ? u']' : c;
        qsizetype j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == close) {
                // A doubled quote inside a quoted text or name stands for itself.
                if (close != u']' && j + 1 < sql.size() && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // An unclosed quote runs to the end of the text.
        return sql.size() - i;
    }
    if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
        // A line comment stops before its newline, so the main loop copies the newline itself.
        const qsizetype end = sql.indexOf(u'\n', i);
        return (end < 0 ? sql.size() : end) - i;
    }
    if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
        const qsizetype end = sql.indexOf(QStringView(u"*/"), i + 2);
        // An unclosed block comment runs to the end of the text.
        return (end < 0 ? sql.size() : end + 2) - i;
    }
    return 0;
}

} // namespace

QString commandSql(QStringView commandText) {
    const QStringView trimmed = commandText.trimmed();
    // The check needs "exec", a blank and at least one more character, in any case. "EXEC  报价"
    // becomes SELECT * FROM "报价", while "execute ..." stays as SQL because its fifth character is
    // not a blank.
    if (trimmed.size() > 5 && trimmed.first(4).compare(u"exec", Qt::CaseInsensitive) == 0 &&
        isBlank(trimmed[4])) {
        return QStringLiteral("SELECT * FROM ") + quotedIdentifier(trimmed.sliced(5).trimmed());
    }
    return commandText.toString();
}

QString quotedIdentifier(QStringView name) {
    QString quoted = name.toString();
    // Doubling an inner quote keeps a name such as a"b as one identifier: "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString rewriteFunctions(QStringView sql) {
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype i = 0;
    while (i < sql.size()) {
        // Quoted parts and comments are checked first, so a word inside them is never rewritten.
        if (const qsizetype skip = skippedLength(sql, i)) {
            out += sql.sliced(i, skip);
            i += skip;
            continue;
        }
        if (!isIdentifierChar(sql[i])) {
            out += sql[i++];
            continue;
        }
        qsizetype end = i;
        while (end < sql.size() && isIdentifierChar(sql[end]))
            ++end;
        const QStringView word = sql.sliced(i, end - i);
        // After a dot the word is a qualified name, such as t.IsNull, not a function call.
        const bool precededByDot = i > 0 && sql[i - 1] == u'.';
        if (!precededByDot && (word.compare(u"IsNull", Qt::CaseInsensitive) == 0 ||
                               word.compare(u"Left", Qt::CaseInsensitive) == 0)) {
            if (const qsizetype used = rewriteCall(word, sql.sliced(end), out)) {
                i = end + used;
                continue;
            }
            // ISNULL and LEFT are key words in SQLite; quoted, they name the registered
            // functions.
            if (sql.sliced(end).trimmed().startsWith(u'(')) {
                out += u'"' + word.toString() + u'"';
                i = end;
                continue;
            }
        }
        // Any other word is copied as is, including IsNull or Left when no "(" follows it.
        out += word;
        i = end;
    }
    return out;
}

} // namespace SqlText
