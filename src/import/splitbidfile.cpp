#include "splitbidfile.h"

#include "appstate.h"
#include "bidcontainerreader.h"
#include "decryptor.h"
#include "importcontext.h"
#include "progress.h"

#include <QFile>

namespace {

// What is missing when the file ends inside an entry, in the reviewer's words.
QString cutDescription(const ContainerEntry& entry) {
    switch (entry.cut) {
    case ContainerEntry::Cut::InLengthField:
        return QStringLiteral("文件在第 %1 段的长度字段处就结束了").arg(entry.number);
    case ContainerEntry::Cut::InSeparator:
        return QStringLiteral("文件在第 %1 段前的分隔部分中就结束了").arg(entry.number);
    case ContainerEntry::Cut::InBytes:
        return QStringLiteral("第 %1 段应有 %2 字节，文件中只有 %3 字节")
            .arg(entry.number)
            .arg(entry.declaredLength)
            .arg(entry.heldLength);
    case ContainerEntry::Cut::None:
        break;
    }
    return {};
}

} // namespace

Outcome SplitBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                     Progress& progress, Decryptor& decryptor) {
    QFile file(bidFile);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failed(PromptIcon::Error, QStringLiteral("错误提示:"),
                               QStringLiteral("打开文件失败"));
    const qint64 size = file.size();
    if (size > MaximumBidFileSize)
        return Outcome::failed(
            PromptIcon::Error, QStringLiteral("错误提示："),
            QStringLiteral("文件 %1 有 %2 字节，超过了 1 GB，不是标书文件，没有导入。")
                .arg(bidFile)
                .arg(size));
    Outcome outcome;
    context.budget.limitTo(ImportBudget::forFile(size).left());
    progress.setStatus(QStringLiteral("读Veredo文件：") + bidFile);
    progress.pump();

    // Only the Segments the checks use are read, and only when they can hold a table: a file
    // of millions of tiny entries is walked, not kept.
    const auto wanted = [&](const ContainerEntry& entry) {
        return BidContainerReader::canHoldTable(entry.heldLength) &&
               BidContainerReader::isSelected(entry.number, settings.analyseLabourMaterialMachine);
    };
    BidContainerReader reader(file);
    ContainerEntry entry;
    while (reader.next(entry, wanted)) {
        if (entry.cut != ContainerEntry::Cut::None)
            context.incompleteReasons << cutDescription(entry);
        // Every kept Segment that is enciphered is deciphered; without the library it cannot
        // be read and is skipped rather than parsed as a table.
        if (!entry.bytes.isEmpty()) {
            if (entry.enciphered() && !decryptor.decipher(entry.bytes)) {
                if (std::optional<Notice> notice = decryptor.unavailableNoticeOnce())
                    outcome.notify(std::move(*notice));
            } else {
                context.selectedSegments.append({entry.number, std::move(entry.bytes)});
            }
        }
        progress.pump();
    }
    file.close();
    if (!progress.running())
        outcome.stop();
    return outcome;
}
