#pragma once

#include "outcome.h"

#include <QString>

class Progress;
class ReportBook;

// How a save ended: finished, stopped, or failed with the message the front end shows (title
// "错误提示：", the question icon), plus the rows the database refused.
struct SaveResult {
    // Why a save failed.
    enum class Failure : quint8 { None, BadExtension, CopyFailed, WriteFailed };
    Outcome outcome;
    Failure failure = Failure::None;
    // Rows the database refused (the file is still saved without them) and the first reason.
    qint64 rejectedRows = 0;
    QString firstError;

    bool saved() const { return outcome.isFinished(); }
};

// Saves what the tabs show into a new database made from the save template: tab i's rows go
// to the table named after its caption (with "表" appended unless it ends in "表"), each grid
// column with a non-empty field name in row 1 among columns 1..17 into the column of that
// name, texts as texts and numbers at full precision (an empty numeric cell as NULL, so that it
// opens blank again; on the tabs of the analyses across bids every empty cell), all in one
// transaction. The views of the analysis tabs the book does not show are dropped from the
// file, so that it opens again with the tabs it was saved with. A template that lacks
// the catalogue query or the saved-report tables is refused (WriteFailed).
//
// The file is written through a SafeFile (a temporary of its own beside the target, renamed over
// the target only after the commit), so a save that fails leaves an existing file untouched
// and no temporary behind, and never touches another file beside the target. The target's
// name must end in ".mdb" (any case). The grids are not changed. Errors come back as values.
//
// The columns shown from verdicts (审查结论, 审查意见, the catalogue's tallies) are not saved as
// report columns; when verdictSource names the database the reports were read from, its verdict
// tables (verdicts.h) are copied into the file instead, in the same transaction, so the saved
// report opens with the same verdicts.
SaveResult SaveReports(const ReportBook& book, const QString& target, const QString& templatePath,
                       Progress& progress, const QString& verdictSource = QString());

// The message that tells the reviewer about rows the database refused, or an empty text.
QString RejectedRowsMessage(const SaveResult& result);
