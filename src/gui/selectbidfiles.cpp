#include "selectbidfiles.h"

#include "bidpath.h"
#include "findfiles.h"
#include "referencefile.h"
#include "runcontrols.h"
#include "runenvironment.h"

#include <QFileInfo>

namespace {

const QString ErrorTitle = QStringLiteral("错误提示：");

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QList<bool> InitialTicks(const QStringList& files, const QString& pickedFileName) {
    QList<bool> ticks;
    for (const QString& file : files) {
        const bool picked = fileName(file) == pickedFileName;
        // After a single-file pick the ticks are inverted: only that file stays ticked.
        ticks.append(pickedFileName.isEmpty() ? !picked : picked);
    }
    return ticks;
}

Outcome SelectBidFiles(RunEnvironment& env) {
    AppState& state = env.state;
    state.selectedFiles.clear();
    state.pickedFileName.clear();
    state.referenceFile.clear();

    const QString path =
        env.controls.browseForBidPath(QStringLiteral("选择Veredo文件(*.bsj;*.bsl)所在的文件夹"));
    QString folder = path;
    if (path.isEmpty()) {
        // The folder browser was cancelled: the choice ends as cancelled, with the message the
        // window has always shown for a path it cannot use.
        Outcome cancelled = Outcome::stopped();
        cancelled.notify(PromptIcon::Information, ErrorTitle,
                         path + QStringLiteral(" 文件或文件夹不存在或者为根目录"));
        return cancelled;
    }
    switch (ClassifyBidPath(path)) {
    case BidPathKind::Missing:
        return Outcome::failed(PromptIcon::Information, ErrorTitle,
                               path + QStringLiteral(" 文件或文件夹不存在或者为根目录"));
    case BidPathKind::NotBidFile:
        return Outcome::failed(PromptIcon::Information, ErrorTitle,
                               QStringLiteral("选择的既不是文件夹也不是Veredo文件"));
    case BidPathKind::NotReadable:
        // A pipe or device would block the run at its first read; it is refused like a
        // missing file.
        return Outcome::failed(PromptIcon::Information, ErrorTitle, NotRegularFileMessage(path));
    case BidPathKind::BidFile: {
        const QFileInfo info(path);
        state.pickedFileName = info.fileName();
        folder = info.absolutePath();
        break;
    }
    case BidPathKind::Folder:
        break;
    }

    FindFiles(folder, QStringLiteral("*.bsj|*.bsl"), state.selectedFiles);
    if (state.selectedFiles.isEmpty()) {
        return Outcome::failed(PromptIcon::Information, ErrorTitle,
                               QStringLiteral("选择的文件夹中没有Veredo标书或量单文件"));
    }

    const std::optional<BidFileChoice> choice = env.controls.chooseBidFiles(
        state.selectedFiles, InitialTicks(state.selectedFiles, state.pickedFileName),
        ReferenceFile::proposed(state.selectedFiles));
    state.pickedFileName.clear();
    if (!choice) {
        // Cancel, and closing the chooser by its title bar.
        state.selectedFiles.clear();
        return Outcome::stopped();
    }
    // Backwards, so that the positions of the entries still to be looked at stay valid.
    for (qsizetype k = state.selectedFiles.size() - 1; k >= 0; --k) {
        if (!choice->ticks.value(k))
            state.selectedFiles.removeAt(k);
    }
    // The reference is no bid, whether it was ticked or not.
    state.referenceFile = choice->reference;
    state.selectedFiles = ReferenceFile::withoutReference(state.selectedFiles, state.referenceFile);
    if (state.selectedFiles.isEmpty())
        state.referenceFile.clear();
    return state.selectedFiles.isEmpty() ? Outcome::stopped() : Outcome::finished();
}
