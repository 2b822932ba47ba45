#pragma once

#include <QString>

#include <array>

class Connection;
class RecordSet;

// Counts the rows of the seven check queries of a CheckDatabase into counts, writes the counts
// into the catalogue in one transaction, closes the connection and returns the result summary
// that the main window shows. When the database cannot be opened, a check cannot be counted or
// the counts cannot be written, it returns an empty text and, if asked, the database's error:
// a check that could not run must never read as "0 条".
QString RunChecks(const QString& checkDatabase, Connection& connection, RecordSet& records,
                  std::array<qint64, 7>& counts, QString* error = nullptr);

// The result summary for seven counts: "检查结果：" and one line per check, joined by "\r\n".
// Each line is four blanks, k, "、" and the check's label, padded with blanks to 31 GBK bytes,
// then the count padded to 39 bytes (room for seven digits), then "条"; nothing is cut from a
// longer line, and a count is always followed by a blank.
QString CheckSummary(const std::array<qint64, 7>& counts);

// The lines of the analyses across bids that follow the result summary: a blank line,
// "横向分析：" and one line per analysis in the summary's column layout, each line starting
// with "\r\n" so that the text appends to CheckSummary's.
QString AnalysisSummary(const std::array<qint64, 5>& counts);

// The lines of the analyses against the reference (the control price), numbered on from
// AnalysisSummary's (6 to 17) in its layout, each starting with "\r\n" so that they append to it.
QString ReferenceSummary(const std::array<qint64, 12>& counts);
