#pragma once

#include <QString>

class Connection;
struct ImportContext;
class Decryptor;
class Progress;
class Prompter;
struct Settings;

// What the import of a BidFile works with: the run's connection, the settings, the ports to
// the user, and the decryption library.
struct ImportEnvironment {
    Connection& connection;
    const Settings& settings;
    Progress& progress;
    Prompter& prompter;
    Decryptor& decryptor;
};

// Imports one BidFile into the CheckDatabase in one transaction. Returns 1 when every
// statement was executed and committed, 0 when the file cannot be opened, is too large, the
// database cannot be written or a stop was requested (nothing of this file is then left in the
// database).
//
// A file that was cut short or is damaged (ImportContext::incompleteReasons) still returns 1:
// what could be read is committed and the reviewer told. When incomplete is given, it is set
// to whether that happened, so that the run can end in failure after its other files.
int ImportBidFile(const QString& bidFile, const QString& checkDatabase, ImportEnvironment& env,
                  bool* incomplete = nullptr);

// The two halves of ImportBidFile, which runs them in sequence.
//
// PrepareBidFile: phases 1 and 2 (the Segments read and mapped onto statements) and the
// finishing updates appended, all without touching the database, within the file's budget.
// Returns 1 when the context is ready to be written, 0 when the file cannot be opened, is too
// large or a stop was requested. What could not be read (the file cut short, a damaged memo,
// more records than the budget pays for) is noted in context.incompleteReasons.
int PrepareBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                   Progress& progress, Prompter& prompter, Decryptor& decryptor);

// WritePreparedBidFile: the database phase for a context that PrepareBidFile made ready: open,
// one transaction with every statement, close, and the messages about an incomplete file
// (question icon, "错误提示：", "文件 NAME 不完整：…，只导入了能读出的部分。"), rejected
// statements or a file without data. Returns 1 when committed, 0 when the database cannot be
// written or a stop was requested (the transaction is then rolled back). The statements are
// consumed; context.incomplete() stays readable afterwards.
int WritePreparedBidFile(ImportContext& context, const QString& checkDatabase,
                         Connection& connection, Progress& progress, Prompter& prompter);
