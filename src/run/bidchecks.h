#pragma once

#include "countchecks.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

class Connection;
class Progress;

// The seven checks look inside one BidFile only: every row they list belongs to the group of
// rows whose 文件名称 starts with the same BidFile part (before the first "\"), and a group of
// rows that should share a price never reaches across two of them. So the count of a check over
// the whole CheckDatabase is the sum of its counts over those parts, and a BidFile's part can
// be counted as soon as its rows are committed.

// The BidFile part by which the checks group the rows of a file recorded under fileName.
QString CheckGroupOf(const QString& fileName);

// The seven counts of one BidFile part, in catalogue order, read on the connection; nothing
// and error set when a query failed or was interrupted.
std::optional<std::array<qint64, 7>> CountGroupChecks(Connection& connection, const QString& group,
                                                      QString& error);

// Counts the checks of each BidFile on a thread of its own while the next files are read and
// written. A part is counted again when a later file adds rows to it; one that the thread could
// not count (the database busy for too long, no thread to be had) is counted by finish().
class BidCheckCounter {
public:
    explicit BidCheckCounter(const QString& checkDatabase);
    ~BidCheckCounter();
    BidCheckCounter(const BidCheckCounter&) = delete;
    BidCheckCounter& operator=(const BidCheckCounter&) = delete;

    // The rows of the file recorded under fileName are committed.
    void add(const QString& fileName);

    // Waits for the parts added (on the calling thread, pumping progress, whose bar counts the
    // parts counted), counts those left over, writes the sums into the catalogue as CountChecks
    // does, and returns them. A stop leaves the catalogue as it was.
    CheckCountResult finish(Progress& progress);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
