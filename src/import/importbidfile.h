#pragma once

#include <QString>

class Connection;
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
// statement was executed and committed, 0 when the file cannot be opened, the database cannot
// be written or a stop was requested (nothing of this file is then left in the database).
int ImportBidFile(const QString& bidFile, const QString& checkDatabase, ImportEnvironment& env);
