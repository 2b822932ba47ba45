#pragma once

#include <QString>
#include <QStringList>

// The reference of a check run (the tenderer's control price): a BidFile imported like the bids
// and then set apart from them. These helpers are shared by the window and the command line.
namespace ReferenceFile {

// The name the import records a file under (its name without the folder).
QString importedName(const QString& path);
QStringList importedNames(const QStringList& paths);

// The files without the reference: a folder's files may include it, and then it is no bid.
QStringList withoutReference(const QStringList& files, const QString& reference);

// Why the reference cannot be told apart from the bids (a bid recorded under the same name), in
// the user's words; empty when it can.
QString problem(const QStringList& bids, const QString& reference);

// The file to propose as the reference: the first whose name contains "控制价", or an empty
// text when none does.
QString proposed(const QStringList& files);

} // namespace ReferenceFile
