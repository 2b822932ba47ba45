/*
 * Parses CSV text into records of string fields with one character loop and a quoted flag. A
 * record ends on CR, LF or CRLF outside quotes. The byte and file overloads decode UTF-8 and pass
 * the text to the string parser.
 */
#include "csvreader.h"

#include <QFile>

namespace Csv {

QList<QStringList> parse(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote character and skips the second.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote starts quoting even in the middle of a field, so a"b,c" gives the single
            // field ab,c.
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one line end; an empty line gives a record with one empty field.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Empty text gives no records. Text "a," with no line end gives the record ["a", ""].
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

QList<QStringList> parse(const QByteArray& utf8) {
    return parse(QString::fromUtf8(utf8));
}

QList<QStringList> read(const QString& path) {
    QFile file(path);
    // An unreadable file returns an empty list, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

} // namespace Csv
