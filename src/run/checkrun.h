#pragma once

#include "appstate.h"
#include "outcome.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Decryptor;
class Progress;

// What a check run is asked to do: import these BidFiles (already chosen, in order) into a new
// CheckDatabase, count the checks and summarise them.
struct CheckRunRequest {
    QStringList bidFiles;
    Settings settings;
    ProgramFolder programFolder;
    // The CheckDatabase to write. Empty: a new file in 生成的数据库, named as the window names it,
    // and removed again when the run does not finish. Given: that file, kept whatever the end
    // (it must not be one of the BidFiles; an existing file is replaced only when it is a
    // CheckDatabase of this program, or when `replaceAnyFile` is set).
    QString out;
    bool replaceAnyFile = false;
    // The tenderer's control price, imported after the bids and then set apart from them: the
    // checks and the analyses between bids leave it out, the analyses against it compare the bids
    // with it. Empty: no reference (it must not be among bidFiles).
    QString reference;
};

// How a run ended, as a value; the front end decides what to show.
struct CheckRunResult {
    enum class Outcome {
        Finished,        // imported and checked: summary and counts are set
        Stopped,         // a stop was requested
        FileFailed,      // the BidFile at failedFile could not be read or written; nothing after it
        DatabaseFailed,  // the CheckDatabase could not be made
        DatabaseInUse,   // another run holds the CheckDatabase; nothing was touched
        OutputIsBidFile, // `out` is one of the BidFiles; nothing was touched
        OutputNotCheckDatabase, // `out` exists but is no CheckDatabase; nothing was touched
        ChecksFailed, // imported, but the checks or analyses could not be counted or written
    };
    Outcome outcome = Outcome::Stopped;
    // The run's CheckDatabase: set once it was made. After a run that did not finish it is
    // still there only when databaseKept is set (an explicit `out`).
    QString checkDatabase;
    bool databaseKept = false;
    qsizetype failedFile = -1;
    // Why the run failed or was refused, in the user's words (not set for Finished, Stopped).
    std::optional<Notice> message;
    // ChecksFailed: the database's own error text.
    QString error;
    std::array<qint64, 7> counts{};
    // Finished: the findings of the five analyses across bids, in catalogue order (rows 14-18).
    std::array<qint64, 5> analysisCounts{};
    // Finished with a reference: the findings of the twelve analyses against it, in catalogue
    // order (rows 19 on).
    std::optional<std::array<qint64, 12>> referenceCounts;
    // BidFiles that were imported only in part (cut short or damaged); the reviewer was told
    // after each. A run with such files still finishes.
    QStringList incompleteFiles;
    // Finished: the result summary ("检查结果：" and seven lines, a blank line, "横向分析：" and
    // five lines, joined by "\r\n"; with a reference the twelve lines of the analyses against
    // it follow).
    QString summary;
};

// Steps of a run as they happen, called on the thread that runs it.
class CheckRunEvents {
public:
    virtual ~CheckRunEvents() = default;
    // The CheckDatabase is made (and locked for the run).
    virtual void databaseReady(const QString& checkDatabase) = 0;
    // The file at index (of count) is about to show its notices and be written.
    virtual void importing(qsizetype index, qsizetype count, const QString& bidFile) = 0;
    // Every file is imported; the checks begin.
    virtual void imported() = 0;
    // A notice that does not end the run (no decryption library, a file imported only in part or
    // without bid data, rows the database refused), in the order they arise; the front end
    // shows it. The run goes on when this returns.
    virtual void notice(const Notice& notice) = 0;
};

// What a run reports through and works with. progress shows the import's status line and bar
// and says when to stop; events get the run's steps and its notices; the decryptor is the
// process's, begun anew for the run. All of them are used on the calling thread only.
struct CheckRunPorts {
    Progress& progress;
    Decryptor& decryptor;
    CheckRunEvents& events;
};

// The check run shared by the window and the command line: the CheckDatabase made and locked,
// every BidFile imported (the next one read while the current one is written), the checks
// counted into the catalogue, the analyses across bids stored, the summary built. Runs on the
// calling thread until the run ends; the CheckDatabase's lock is released on return. A run that
// does not finish removes the database it made (never an explicit `out`). Raises no message of its
// own: failures come back in the result.
CheckRunResult RunCheck(const CheckRunRequest& request, const CheckRunPorts& ports);
