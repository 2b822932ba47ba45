#pragma once

#include <QString>
#include <QStringList>

// The BidFiles of a check run without windows, from the paths given in order: a folder gives
// its *.bsj then *.bsl files (sub-folders not searched), a BidFile gives itself.
struct CollectedBidFiles {
    QStringList files;
    // Why a path cannot be checked (empty when every path gave BidFiles): the path followed by
    // the folder browser's message for it. Collection stops at the first such path.
    QString problem;
};

CollectedBidFiles CollectBidFiles(const QStringList& paths);
