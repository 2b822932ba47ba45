#pragma once

#include "halfwidth.h"
#include "importbudget.h"
#include "statementlist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// One Segment kept from a BidFile: its number (from 1, separators not counted) and a copy of
// its bytes, deciphered when it was stored enciphered.
struct Segment {
    int number = 0;
    QByteArray bytes;
};

// A unit project of a BidFile: (名称编号, 类别, 工程名称).
struct UnitProject {
    QString code;
    QString category;
    QString name;
};

// What the import of one BidFile builds before it touches the database. Lives for one call of
// ImportBidFile.
struct ImportContext {
    QList<Segment> selectedSegments;
    StatementList importStatements;
    QList<UnitProject> unitProjectList;
    QString unitCode;
    // The BidFile's name (the text after the last slash or backslash of its path), and whether
    // it yielded no table row at all: set by PrepareBidFile, used by WritePreparedBidFile. (A
    // batch import keeps a context from the one call to the other.)
    QString fileName;
    bool nothingFound = false;
    // What the import may spend on the file's tables and statements: no more than the file's
    // allowance (SplitBidFile limits it to that).
    ImportBudget budget;
    // Why the file was not imported in full although the run goes on with it: where the file
    // ends inside an entry, a damaged memo, a budget that ran out. Empty for a whole file. The
    // rows that could be read are imported, and WritePreparedBidFile tells the reviewer.
    QStringList incompleteReasons;

    bool incomplete() const { return !incompleteReasons.isEmpty(); }
};

// Adds the half-width form (HalfWidth::fold) of a UTF-8 text as a text value. Full-width forms
// are not ASCII, so a plain ASCII text is its own form.
inline void AddFolded(StatementList& list, QByteArrayView utf8) {
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return list.addText(QStringView(HalfWidth::fold(QString::fromUtf8(utf8))));
    list.addText(utf8);
}
