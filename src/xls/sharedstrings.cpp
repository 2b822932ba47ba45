#include "sharedstrings.h"

#include "biffoutput.h"
#include "biffrecords.h"

#include <QString>

#include <algorithm>

std::uint32_t SharedStrings::add(QByteArrayView utf8) {
    ++m_total;
    const auto found = m_index.constFind(utf8);
    if (found != m_index.cend())
        return found.value();
    const auto index = static_cast<std::uint32_t>(m_strings.size());
    m_strings.push_back(utf8);
    m_index.insert(utf8, index);
    return index;
}

void SharedStrings::write(BiffOutput& output) const {
    const std::uint32_t unique = uniqueCount();
    // EXTSST points at every bucket-th string, so that a reader can find a string without
    // walking the whole table.
    const std::uint32_t bucket = std::max<std::uint32_t>(8, unique / 128 + 1);
    struct Anchor {
        std::uint32_t position; // stream offset of the string
        std::uint16_t offset;   // its offset in its record, the record header included
    };
    std::vector<Anchor> anchors;
    anchors.reserve(unique / bucket + 1);

    RecordData record;
    std::uint16_t id = Biff::Sst;
    record.u32(m_total);
    record.u32(unique);
    const auto finishRecord = [&]() {
        output.record(id, record);
        record.clear();
        id = Biff::Continue;
    };

    QString text;
    for (std::uint32_t i = 0; i < unique; ++i) {
        text = QString::fromUtf8(m_strings[i]);
        if (text.size() > Biff::MaxStringLength) {
            text.truncate(Biff::MaxStringLength);
            if (text.back().isHighSurrogate())
                text.chop(1);
        }
        const bool wide = !FitsLatin1(text);
        const size_t unit = wide ? 2 : 1;
        // A string's 3-byte header never splits, and is followed by at least one character.
        if (Biff::MaxRecordData - record.size() < 3 + unit)
            finishRecord();
        if (i % bucket == 0)
            anchors.push_back({static_cast<std::uint32_t>(output.position() + 4 + record.size()),
                               static_cast<std::uint16_t>(4 + record.size())});
        record.u16(static_cast<std::uint16_t>(text.size()));
        record.u8(wide ? Biff::WideCharacters : 0);
        qsizetype done = 0;
        for (;;) {
            const auto room = static_cast<qsizetype>((Biff::MaxRecordData - record.size()) / unit);
            const qsizetype count = std::min(room, text.size() - done);
            record.characters(QStringView(text).mid(done, count), wide);
            done += count;
            if (done == text.size())
                break;
            // The characters go on in a CONTINUE record that starts with their width flag.
            finishRecord();
            record.u8(wide ? Biff::WideCharacters : 0);
        }
    }
    finishRecord();

    RecordData index;
    index.u16(static_cast<std::uint16_t>(bucket));
    for (const Anchor& anchor : anchors) {
        index.u32(anchor.position);
        index.u16(anchor.offset);
        index.u16(0);
    }
    output.record(Biff::ExtSst, index);
}
