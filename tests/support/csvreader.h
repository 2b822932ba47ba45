#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// CSV as the tests read it back (the report tabs the program writes, the sheets LibreOffice
// converts): RFC 4180, fields unquoted, records ended by CRLF, LF or CR outside quotes.
namespace Csv {

// The records of a text; a last record without a line end counts too.
QList<QStringList> parse(const QString& text);
QList<QStringList> parse(const QByteArray& utf8);

// The records of a UTF-8 file; none when it cannot be read.
QList<QStringList> read(const QString& path);

} // namespace Csv
