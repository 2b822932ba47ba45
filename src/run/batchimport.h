#pragma once

#include "importbidfile.h"
#include "outcome.h"

#include <QStringList>

#include <functional>
#include <optional>

// How a batch import ended: Finished when every file was written; Failed when the file at index
// `imported` could not be read or written (the reason in the words ImportBidFile gives:
// "打开文件失败", a database that cannot be written, a file that is not a regular file); Stopped
// when a stop was requested while the file at index `imported` was in progress. The notices were
// handed to the batch's events as they came, so the outcome holds none.
struct BatchImportResult {
    Outcome outcome;
    // The number of files written; nothing of a later file is in the database.
    qsizetype imported = 0;
    // Indices of the files written although they were cut short or damaged: what could be read
    // is in the database, and the reviewer was told.
    QList<qsizetype> incompleteFiles;
};

// What the batch tells its caller as it goes, on the calling thread: beforeFile with a file's
// index just before the file's notices and its database phase (where a sequential import would
// start the file); notice with every notice that does not end the batch (no decryption library,
// a file without bid data, rejected statements), in order; written with a file's index and the
// name its rows are recorded under (文件名称) once they are committed. Any may be empty.
struct BatchImportEvents {
    std::function<void(qsizetype)> beforeFile;
    std::function<void(const Notice&)> notice;
    std::function<void(qsizetype, const QString&)> written;
};

// Imports BidFiles one after the other into the CheckDatabase, with the same rows, labels and
// notices as ImportBidFile called for each file in order, but reads and maps the next file on a
// second thread while the calling thread writes the current one.
//
// env.progress is used on the calling thread only: it shows the database phases and is asked
// whether to stop; the reading thread learns of a stop from it within one poll (30 ms) and stops
// at its next record.
//
// Files that are not regular files (pipes, sockets, devices) are never opened: such a file fails
// the batch as a file that cannot be opened does.
BatchImportResult ImportBidFiles(const QStringList& bidFiles, const QString& checkDatabase,
                                 ImportEnvironment& env, const BatchImportEvents& events = {});
