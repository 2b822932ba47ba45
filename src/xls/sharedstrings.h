#pragma once

#include <QByteArrayView>
#include <QHash>

#include <cstdint>
#include <vector>

class BiffOutput;

// The shared string table of an .xls workbook: every distinct cell text once, which text cells
// name by index. The table keeps views of the texts, not copies: the bytes must stay valid
// until the table is written. Its memory grows with the distinct texts only.
class SharedStrings {
public:
    // The index of the text (UTF-8), added at the end when it is new; counts one use.
    std::uint32_t add(QByteArrayView utf8);
    // The index of a text added before.
    std::uint32_t find(QByteArrayView utf8) const { return m_index.value(utf8); }

    std::uint32_t uniqueCount() const { return static_cast<std::uint32_t>(m_strings.size()); }
    std::uint32_t totalCount() const { return m_total; }

    // Writes the SST record, the CONTINUE records its strings run into, and the EXTSST record
    // that indexes them. A text longer than a cell holds is cut at 32 767 characters.
    void write(BiffOutput& output) const;

private:
    QHash<QByteArrayView, std::uint32_t> m_index;
    std::vector<QByteArrayView> m_strings;
    std::uint32_t m_total = 0;
};
