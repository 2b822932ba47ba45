#pragma once

#include <QString>

class Decryptor;
class Progress;
class Prompter;
struct ImportContext;
struct Settings;

// Cuts the BidFile into Segments, deciphers the enciphered ones it keeps and keeps the selected
// ones that can hold a table in context.selectedSegments (Segments that are not used, or are
// empty or shorter than a table's header, are stepped over unread). Limits the context's
// budget to the file's (ImportBudget::forFile), and notes in context.incompleteReasons where the
// file ends inside an entry (a Segment holding fewer bytes than declared, a cut length field or
// separator).
//
// Returns 1 when the file was read to its end and no stop was requested, 0 when the file
// cannot be opened ("打开文件失败"), is larger than any bid (MaximumBidFileSize, told with its
// name and size) or a stop was requested.
int SplitBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                 Progress& progress, Prompter& prompter, Decryptor& decryptor);

// Files above this size are refused unread: real bids are a few MB.
inline constexpr qint64 MaximumBidFileSize = qint64(1) << 30;
