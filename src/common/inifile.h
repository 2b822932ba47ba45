#pragma once

#include <QString>

// A Windows initialisation file in GBK, read and written with the profile-file rules:
// sections and keys match without regard to ASCII case, values are trimmed, anything
// missing reads as an empty text, and writing one key leaves every other line as it was.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    QString value(const QString& section, const QString& key) const;

    // Replaces the key's line, or adds the key (and the section) when missing. Returns false
    // when the file cannot be written; the file is then left as it was.
    bool setValue(const QString& section, const QString& key, const QString& value);

private:
    QString m_path;
};
