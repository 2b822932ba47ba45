#pragma once

#include <QString>

class Progress;
class ReportBook;

// How a load ended, with the message the front end shows (empty when there is none).
struct LoadResult {
    enum class Outcome { Loaded, NotAccessFile, NotCheckDatabase, Stopped };
    Outcome outcome = Outcome::Loaded;
    QString title;   // message box title
    QString message; // in the reviewer's words
    // True when the file was written by the save command: its unit-price report was already
    // narrowed and was shown as stored.
    bool savedReport = false;

    bool loaded() const { return outcome == Outcome::Loaded; }
};

// True when the file opens as a database in which "select * from 目录表查询" runs: the test
// the open command makes before it rebuilds the tabs.
bool IsCheckDatabase(const QString& path);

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
// Refusals come back as values with their message (the book is then unchanged); a stop
// through progress returns Stopped with the book half-filled, for the caller to discard.
LoadResult LoadCheckDatabase(ReportBook& book, const QString& path, float tolerance,
                             Progress& progress);
