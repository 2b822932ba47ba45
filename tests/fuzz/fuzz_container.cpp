// Fuzz target: the BidFile container reader on any bytes (the input is the whole file).
//
// Checked for every input: entries are numbered 1, 2, 3, …; each holds no more than it
// declares and no more than the file; the bytes read are exactly the bytes held when they are
// wanted and none when not; an entry is cut in its bytes exactly when it holds fewer than it
// declares; only the last entry can be cut; every entry takes at least one byte of the file.

#include "bidcontainerreader.h"
#include "fuzzchecks.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    BidContainerReader reader(buffer);

    // Every third entry is stepped over, as the import steps over the Segments it does not use.
    const auto wanted = [](const ContainerEntry& entry) { return entry.number % 3 != 0; };
    ContainerEntry entry;
    int number = 0;
    qint64 held = 0;
    bool cut = false;
    while (reader.next(entry, wanted)) {
        FUZZ_CHECK(!cut);
        FUZZ_CHECK(entry.number == ++number);
        FUZZ_CHECK(entry.heldLength >= 0 && entry.heldLength <= qint64(size));
        FUZZ_CHECK(entry.heldLength <= qMax<qint64>(entry.declaredLength, 0));
        FUZZ_CHECK(entry.bytes.size() == (wanted(entry) ? entry.heldLength : 0));
        FUZZ_CHECK((entry.cut == ContainerEntry::Cut::InBytes) ==
                   (entry.heldLength < entry.declaredLength &&
                    entry.cut != ContainerEntry::Cut::InLengthField &&
                    entry.cut != ContainerEntry::Cut::InSeparator));
        cut = entry.cut != ContainerEntry::Cut::None;
        held += entry.heldLength;
    }
    FUZZ_CHECK(held <= qMax<qint64>(qint64(size) - BidContainerReader::HeaderLength, 0));
    FUZZ_CHECK(number <= qMax<qint64>(qint64(size) - BidContainerReader::HeaderLength, 0));
    return 0;
}
