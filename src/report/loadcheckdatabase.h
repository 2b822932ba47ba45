#pragma once

#include "checkdatabasefile.h"
#include "outcome.h"

#include <QString>

class Progress;
class ReportBook;

// How a load ended: finished, stopped, or failed with the refusal the front end shows (title
// "错误提示", the question icon), plus what the caller needs beyond it.
struct LoadResult {
    // Why a load was refused.
    enum class Refusal : quint8 { None, NotAccessFile, NotCheckDatabase };
    Outcome outcome;
    Refusal refusal = Refusal::None;
    // True when the file was written by the save command: its unit-price report was already
    // narrowed and was shown as stored.
    bool savedReport = false;
    // True when the file holds verdict tables: the finding tabs show 审查结论 and 审查意见 and the
    // catalogue the tallies of the verdicts (findingverdicts.h).
    bool reviewed = false;

    bool loaded() const { return outcome.isFinished(); }
};

// Fills the tabs that BuildReportTabs prepared from a CheckDatabase: the sixteen report
// queries in load order, each query's rows appended to its tab's grid (field names in row 1,
// fields 1..18 in columns 1..18), the catalogue's notes merged over columns 2..5; then the
// unit-price report is narrowed by the tolerance (unless the file is a saved report) and the
// groups are coloured, an analysis tab (9 to 11) is dropped when the database has no view for
// it (one made before the analyses across bids opens with its eight tabs), and the
// labour/material/machine tab is dropped when it is empty. A query that cannot run adds no
// rows. The database is opened for this call only and closed
// when it returns, so the caller may delete the file afterwards.
//
// The file is read only: it must pass IsCheckDatabase and is then opened read-only, so a load
// never changes it. Refusals come back as a failed outcome with their message (the book is
// then unchanged); a stop through progress returns a stopped outcome with the book half-filled,
// for the caller to discard.
LoadResult LoadCheckDatabase(ReportBook& book, const QString& path, float tolerance,
                             Progress& progress);
