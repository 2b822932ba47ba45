#pragma once

#include <QtGlobal>

#include <limits>

// The memory that the import of one BidFile may spend on what it builds from the file's bytes:
// the cells of its tables, its statements and the texts in them. The allowance is the file's
// size plus a fixed part. Real bids need a fraction of it (a bid of 9 000 bill items takes
// about 20 MB); a damaged or hostile file whose few bytes would make millions of tiny records
// or statements runs out of it instead of out of the machine's memory, and is then reported as
// not imported in full. Together with the file's own bytes held by the import this keeps a
// file's import within about twice its size plus the fixed part.
//
// A plain value owned by the per-file ImportContext. Nothing here allocates; callers estimate
// their own needs with the helpers below and take them before they allocate.
class ImportBudget {
public:
    static constexpr qint64 FixedAllowance = qint64(256) << 20;

    // Without a file: no limit (a table read on its own, a test).
    ImportBudget() = default;
    // Exactly that many bytes.
    explicit ImportBudget(qint64 bytes) : m_left(bytes) {}
    // For a file of that size: the size plus the fixed allowance.
    static ImportBudget forFile(qint64 fileSize) {
        return ImportBudget(qMax<qint64>(fileSize, 0) + FixedAllowance);
    }

    // Takes the bytes when that many are left and returns true; otherwise takes nothing,
    // remembers that the budget ran out and returns false.
    bool take(qint64 bytes);
    // Takes the bytes even when fewer are left (what is already allocated must be counted).
    void force(qint64 bytes) { m_left -= bytes; }
    void giveBack(qint64 bytes) { m_left += bytes; }
    // Leaves at most that many bytes.
    void limitTo(qint64 bytes) { m_left = qMin(m_left, bytes); }

    qint64 left() const { return m_left; }
    // Whether a take() was refused since the budget was made.
    bool ranOut() const { return m_ranOut; }

    // Estimated heap bytes of a QString of that many characters (none for an empty one).
    static qint64 stringBytes(qsizetype length) { return length > 0 ? 32 + 2 * qint64(length) : 0; }

private:
    qint64 m_left = std::numeric_limits<qint64>::max() / 4;
    bool m_ranOut = false;
};
