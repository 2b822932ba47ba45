#pragma once

#include "importbidfile.h"

#include <QStringList>

#include <functional>

// Imports BidFiles one after the other into the CheckDatabase, with the same rows, labels,
// messages and results as ImportBidFile called for each file in order, but reads and maps the
// next file on a second thread while the calling thread writes the current one. For batch use:
// the calling thread reports through env.progress and env.prompter only between and during the
// database phases, so a window would see no per-record progress of the reading.
//
// beforeFile, when given, is called on the calling thread with a file's index just before the
// file's messages and its database phase (where a sequential import would start the file).
//
// Returns the number of files imported. When it is less than bidFiles.size(), the file at that
// index failed (it could not be opened or written, or a stop was requested) and nothing of the
// later files was written.
qsizetype ImportBidFiles(const QStringList& bidFiles, const QString& checkDatabase,
                         ImportEnvironment& env,
                         const std::function<void(qsizetype)>& beforeFile = {});
