#pragma once

#include <QString>

// What a path given for a check run is, by the rules of the folder browser: a folder to search,
// a BidFile (a regular file named *.bsj or *.bsl, in any case), or something that cannot be
// checked.
enum class BidPathKind {
    Missing,     // empty, not there, or a root folder
    Folder,      // a folder (its BidFiles are listed, sub-folders not searched)
    BidFile,     // a regular file named *.bsj or *.bsl
    NotBidFile,  // a file of another name
    NotReadable, // named *.bsj or *.bsl, but a pipe, socket or device rather than a regular file
};

// Classifies the path. Symbolic links are followed: a link to a BidFile is a BidFile. Reads
// nothing from the file itself, so a pipe is never opened.
BidPathKind ClassifyBidPath(const QString& path);

// True when the name ends in ".bsj" or ".bsl" without regard to case.
bool IsBidFileName(const QString& path);

// True when the path names a regular file (after following symbolic links), the only kind of
// file the import reads: opening a pipe or a device would wait for a writer or never end.
bool IsRegularFile(const QString& path);

// The message for a BidFile that is not a regular file: "文件 PATH 不是普通文件，无法读取。".
QString NotRegularFileMessage(const QString& path);
