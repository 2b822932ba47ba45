/*
 * Lists a folder's files matching each "|"-separated pattern in turn, and appends them to the
 * caller's list as the folder prefix followed by the name.
 */
#include "findfiles.h"

#include <QDir>

#include <algorithm>

qsizetype FindFiles(const QString& folder, const QString& patterns, QStringList& list) {
    QString prefix = folder;
    // A folder already ending in either separator keeps it, so prefix + name is always a path.
    if (!prefix.endsWith(u'/') && !prefix.endsWith(u'\\'))
        prefix += u'/';
    const QDir dir(prefix);
    const QStringList patternList = patterns.split(u'|', Qt::SkipEmptyParts);
    for (const QString& pattern : patternList) {
        // Without QDir::CaseSensitive the name filter ignores case.
        QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::NoSort);
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            // Ties in the case-blind order are broken by UTF-16 order, so "A.bsj" comes before
            // "a.bsj" and the order does not vary.
            return c != 0 ? c < 0 : a < b;
        });
        for (const QString& name : std::as_const(names))
            list.append(prefix + name);
    }
    // This is the list's total size, including entries the caller passed in.
    return list.size();
}
