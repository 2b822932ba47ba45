#pragma once

#include <QString>

#include "outcome.h"

class Connection;
struct ImportContext;
class Decryptor;
class Progress;
struct Settings;

// What the import of a BidFile works with: the run's connection, the settings, the progress
// and the decryption library.
struct ImportEnvironment {
    Connection& connection;
    const Settings& settings;
    Progress& progress;
    Decryptor& decryptor;
};

// Imports one BidFile into the CheckDatabase in one transaction. Finished when every statement
// was executed and committed; Failed (with the reason) when the file cannot be opened, is too
// large or the database cannot be written; Stopped when a stop was requested. Nothing of a file
// that did not finish is left in the database. The notices raised on the way (no decryption
// library, a file imported only in part or without bid data, rejected statements) are in the
// outcome, in order; a failure's reason comes after them.
//
// A file that was cut short or is damaged (ImportContext::incompleteReasons) still finishes:
// what could be read is committed and a notice says so. When incomplete is given, it is set to
// whether that happened, so that the run can end in failure after its other files.
Outcome ImportBidFile(const QString& bidFile, const QString& checkDatabase, ImportEnvironment& env,
                      bool* incomplete = nullptr);

// The two halves of ImportBidFile, which runs them in sequence.
//
// PrepareBidFile: phases 1 and 2 (the Segments read and mapped onto statements) and the
// finishing updates appended, all without touching the database, within the file's budget.
// Finished when the context is ready to be written; Failed when the file cannot be opened or is
// too large; Stopped when a stop was requested. What could not be read (the file cut short, a
// damaged memo, more records than the budget pays for) is noted in context.incompleteReasons.
Outcome PrepareBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                       Progress& progress, Decryptor& decryptor);

// WritePreparedBidFile: the database phase for a context that PrepareBidFile made ready: open,
// one transaction with every statement, close (a connection an ImportSession holds open on the
// database is used as it is, and left open). Its notices are those about an incomplete file
// (question icon, "错误提示：", "文件 NAME 不完整：…，只导入了能读出的部分。"), rejected
// statements or a file without data. Failed when the database cannot be written, Stopped when a
// stop was requested (the transaction is then rolled back). The statements are consumed;
// context.incomplete() stays readable afterwards.
Outcome WritePreparedBidFile(ImportContext& context, const QString& checkDatabase,
                             Connection& connection, Progress& progress);
// The same into the database open on connection (its path names it in the messages), which is
// left open whatever the end: the transaction is committed or rolled back, and no staging table
// is left. Used where one database receives many BidFiles without reopening it (the fuzz
// target's database in memory).
Outcome WritePreparedBidFile(ImportContext& context, Connection& connection, Progress& progress);

// Holds connection open on checkDatabase while a batch of BidFiles is written into it, and
// closes it at its end: each WritePreparedBidFile then writes through it without opening the file
// again, so that the engine's page cache and prepared statements stay from one file to the next.
// When the file cannot be opened here, each write opens it itself and reports why.
class ImportSession {
public:
    ImportSession(Connection& connection, const QString& checkDatabase);
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

private:
    Connection& m_connection;
};
