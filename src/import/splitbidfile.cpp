#include "splitbidfile.h"

#include "appstate.h"
#include "bidcontainerreader.h"
#include "decryptor.h"
#include "importcontext.h"
#include "progress.h"
#include "prompter.h"

#include <QFile>

int SplitBidFile(const QString& bidFile, ImportContext& context, const Settings& settings,
                 Progress& progress, Prompter& prompter, Decryptor& decryptor) {
    QFile file(bidFile);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter.tell(PromptIcon::Error, QStringLiteral("错误提示:"),
                      QStringLiteral("打开文件失败"));
        return 0;
    }
    progress.setStatus(QStringLiteral("读Veredo文件：") + bidFile);
    progress.pump();

    BidContainerReader reader(file);
    ContainerEntry entry;
    while (reader.next(entry)) {
        // Every enciphered Segment is deciphered, selected or not; without the library it
        // cannot be read and is skipped rather than parsed as a table.
        bool readable = true;
        if (entry.enciphered() && !decryptor.decipher(entry.bytes)) {
            decryptor.reportUnavailableOnce(prompter);
            readable = false;
        }
        if (readable &&
            BidContainerReader::isSelected(entry.number, settings.analyseLabourMaterialMachine))
            context.selectedSegments.append({entry.number, entry.bytes});
        progress.pump();
    }
    file.close();
    return progress.running() ? 1 : 0;
}
