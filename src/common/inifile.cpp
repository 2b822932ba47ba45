/*
 * Reads and rewrites GBK profile files line by line: readLines decodes the whole file, value scans
 * its sections for a key, and setValue edits the line list and writes it back whole through
 * SafeFile, keeping the file's line ends. Each call rereads the file; nothing is cached.
 */
#include "inifile.h"

#include "gbk.h"
#include "safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList readLines(const QString& path, bool* crlf = nullptr) {
    QFile file(path);
    // A missing or unreadable file reads as no lines, so lookups give empty text and setValue
    // creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (crlf)
        *crlf = bytes.isEmpty() || bytes.contains("\r\n");
    QString text = Gbk::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Drops the empty piece after a final line end; setValue adds it back when it joins.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null text for any other line.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool keyMatches(const QString& line, const QString& key) {
    const qsizetype eq = line.indexOf(u'=');
    // With eq > 0, a line starting with '=' never matches, not even an empty key.
    return eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

bool sectionMatches(const QString& line, const QString& section) {
    const QString name = sectionName(line);
    return !name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::value(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const QString& line : readLines(m_path)) {
        if (!sectionName(line).isNull()) {
            // Every section header resets the flag, so a repeated section is searched again.
            inSection = sectionMatches(line, section);
            continue;
        }
        if (inSection && keyMatches(line, key))
            return line.mid(line.indexOf(u'=') + 1).trimmed();
    }
    return {};
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    bool crlf = true;
    QStringList lines = readLines(m_path, &crlf);
    const QString entry = key + u'=' + value;

    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        if (!sectionName(lines[i]).isNull()) {
            // Stops at the first header after the matched section; later sections of the same name
            // are not looked at.
            if (sectionLine >= 0)
                break; // left our section without finding the key
            if (sectionMatches(lines[i], section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (keyMatches(lines[i], key)) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // New keys go after the section's last non-blank line: for [A], x=1, blank, [B], y
            // goes between x=1 and the blank line.
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionLine < 0) {
            lines << u'[' + section + u']';
            lines << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }

    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // A read-only file stays untouched, as the system's own profile writer leaves it.
    const QFileInfo info(m_path);
    if (info.exists() && !info.isWritable())
        return false;
    SafeFile file(m_path);
    if (!file.open())
        return false;
    const QString text = lines.join(eol) + eol;
    if (file.device()->write(Gbk::encode(text)) < 0)
        return false;
    return file.commit();
}
