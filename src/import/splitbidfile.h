#pragma once

#include "outcome.h"

#include <QString>

class Decryptor;
class Progress;
struct ImportContext;
struct Settings;

// Cuts the BidFile into Segments, deciphers the enciphered ones it keeps and keeps the selected
// ones that can hold a table in context.selectedSegments (Segments that are not used, or are
// empty or shorter than a table's header, are stepped over unread). Limits the context's
// budget to the file's (ImportBudget::forFile), and notes in context.incompleteReasons where the
// file ends inside an entry (a Segment holding fewer bytes than declared, a cut length field or
// separator).
//
// Finished when the file was read to its end, with the decryption library's notice when it is
// missing (once per run); Failed when the file cannot be opened ("打开文件失败") or is larger
// than any bid (MaximumBidFileSize, named with its size); Stopped when a stop was requested.
Outcome SplitBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                     Progress& progress, Decryptor& decryptor);

// Files above this size are refused unread: real bids are a few MB.
inline constexpr qint64 MaximumBidFileSize = qint64(1) << 30;
