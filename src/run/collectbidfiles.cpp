/*
 * Turns the paths given for a run without windows into one list of BidFiles, in the order given.
 * Folders are expanded through FindFiles, and single BidFiles are appended as they are. The first
 * path that yields nothing stops collection and sets problem; the files gathered before it stay in
 * the result.
 */
#include "collectbidfiles.h"

#include "bidpath.h"
#include "findfiles.h"

CollectedBidFiles CollectBidFiles(const QStringList& paths) {
    CollectedBidFiles collected;
    for (const QString& path : paths) {
        switch (ClassifyBidPath(path)) {
        case BidPathKind::Missing:
            collected.problem = path + QStringLiteral(" 文件或文件夹不存在或者为根目录");
            return collected;
        case BidPathKind::Folder: {
            // FindFiles returns the list's whole size, not the number it added. So an unchanged
            // size means this folder matched nothing: with 3 files already collected, a folder
            // adding none returns 3, which equals before.
            const qsizetype before = collected.files.size();
            if (FindFiles(path, QStringLiteral("*.bsj|*.bsl"), collected.files) == before) {
                collected.problem =
                    path + QStringLiteral("：选择的文件夹中没有Veredo标书或量单文件");
                return collected;
            }
            break;
        }
        case BidPathKind::BidFile:
            collected.files << path;
            break;
        case BidPathKind::NotBidFile:
            collected.problem = path + QStringLiteral("：选择的既不是文件夹也不是Veredo文件");
            return collected;
        case BidPathKind::NotReadable:
            collected.problem = NotRegularFileMessage(path);
            return collected;
        }
    }
    return collected;
}
