#pragma once

#include "importbidfile.h"
#include "runmessage.h"

#include <QStringList>

#include <functional>
#include <optional>

// How a batch import ended.
struct BatchImportResult {
    enum class Outcome {
        Imported, // every file was written
        Failed,   // the file at index `imported` could not be read or written
        Stopped,  // a stop was requested while the file at index `imported` was in progress
    };
    Outcome outcome = Outcome::Imported;
    // The number of files written; nothing of a later file is in the database.
    qsizetype imported = 0;
    // Failed: what went wrong with the file, in the words ImportBidFile would have told the user
    // ("打开文件失败", a database that cannot be written, a file that is not a regular file).
    std::optional<RunMessage> failure;
    // Indices of the files written although they were cut short or damaged: what could be read
    // is in the database, and the reviewer was told.
    QList<qsizetype> incompleteFiles;
};

// Imports BidFiles one after the other into the CheckDatabase, with the same rows, labels and
// notices as ImportBidFile called for each file in order, but reads and maps the next file on a
// second thread while the calling thread writes the current one.
//
// Notices that do not end the batch (no decryption library, a file without bid data, rejected
// statements) go to env.prompter on the calling thread, in order; the message of a failed file
// is returned in the result instead. env.progress is used on the calling thread only: it shows
// the database phases and is asked whether to stop; the reading thread learns of a stop from
// it within one poll (30 ms) and stops at its next record.
//
// beforeFile, when given, is called on the calling thread with a file's index just before the
// file's notices and its database phase (where a sequential import would start the file).
//
// Files that are not regular files (pipes, sockets, devices) are never opened: such a file fails
// the batch as a file that cannot be opened does.
BatchImportResult ImportBidFiles(const QStringList& bidFiles, const QString& checkDatabase,
                                 ImportEnvironment& env,
                                 const std::function<void(qsizetype)>& beforeFile = {});
