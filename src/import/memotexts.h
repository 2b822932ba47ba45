#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QString>

class ImportBudget;

// The memo texts of one table, read from its memo Segment by the pointers in its memo cells.
// A text starts at block pointer × 64 + 8 and runs up to the first zero byte or the end of the
// memo; it is GBK, and each line break becomes two blanks. An empty text when the start lies
// outside the memo.
//
// In a sound memo every text has blocks of its own, so no two texts (with the 8 bytes before
// each) overlap, and a description is a few hundred characters. A damaged one can make texts
// run into each other (a memo without zero bytes, pointed at block after block), which read
// one by one would cost time and memory in the square of its size, or make one text of many
// megabytes, which the CheckDatabase's index over the descriptions would compare at every row.
// Here a text ends after LongestText bytes; a text that would overlap one read before, or
// would take the texts together beyond the memo's size, reads empty and so does every later
// one; overrun() tells of either. The same pointer twice gives the same text once. With a
// budget, each text is paid from it before it is made, and a text it cannot pay for reads
// empty (the budget tells).
//
// Keeps a view of the memo and the budget, which must outlive it.
class MemoTexts {
public:
    static constexpr qint64 LongestText = 64 * 1024;

    explicit MemoTexts(QByteArrayView memo, ImportBudget* budget = nullptr)
        : m_memo(memo), m_left(memo.size()), m_budget(budget) {}

    // The text that the pointer (a block number as decimal text, or its UTF-8 form) addresses.
    QString text(const QString& pointer);
    QString text(QByteArrayView pointer);

    // Whether a text was cut short or read empty because the memo is damaged.
    bool overrun() const { return m_overrun; }

private:
    // The text at the block that the pointer read as.
    QString textAt(double block);
    // No further text is read (all read empty): the memo is damaged.
    QString endReading();

    QByteArrayView m_memo;
    qint64 m_left;
    ImportBudget* m_budget;
    bool m_overrun = false;
    QHash<qint64, QString> m_read; // by start
    QMap<qint64, qint64> m_spans;  // the bytes of each text read, with its 8 bytes before
};
