/*
 * Helpers that find the reference by the bare name the import records, drop it from the bids by
 * file identity through SameFile, and check that no bid shares its recorded name.
 */
#include "referencefile.h"

#include "databasefiles.h"

namespace ReferenceFile {

QString importedName(const QString& path) {
    // Either separator counts. For "C:\a/b\c.bsj" the result is "c.bsj". A name with no separator
    // gives -1, so the whole path is kept.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QStringList importedNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names << importedName(path);
    return names;
}

QStringList withoutReference(const QStringList& files, const QString& reference) {
    if (reference.isEmpty())
        return files;
    QStringList bids;
    for (const QString& file : files)
        if (!SameFile(file, reference))
            bids << file;
    return bids;
}

QString problem(const QStringList& bids, const QString& reference) {
    const QString name = importedName(reference);
    for (const QString& bid : bids)
        if (importedName(bid) == name)
            return QStringLiteral(
                       "招标控制价文件 %1 与投标文件 %2 同名，无法区分，请改名后再检查。")
                .arg(reference, bid);
    return {};
}

QString proposed(const QStringList& files) {
    for (const QString& file : files)
        if (importedName(file).contains(QStringLiteral("控制价")))
            return file;
    return {};
}

} // namespace ReferenceFile
