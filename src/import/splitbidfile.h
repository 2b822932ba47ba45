#pragma once

#include <QString>

class Decryptor;
class Progress;
class Prompter;
struct ImportContext;
struct Settings;

// Cuts the BidFile into Segments, deciphers the enciphered ones and keeps the selected ones in
// context.selectedSegments. Returns 1 when the file was read to its end and no stop was
// requested, 0 when the file cannot be opened ("打开文件失败") or a stop was requested.
int SplitBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                 Progress& progress, Prompter& prompter, Decryptor& decryptor);
