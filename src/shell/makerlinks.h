#pragma once

#include <QString>
#include <QUrl>

// The maker's addresses, kept in the section [网站] of data/设置.ini and edited in the file:
//   服务器=    host (or host:port) of the maker's web server: the version check reads
//              /Software-version.txt there and links to its download page; empty turns the
//              version check off
//   软件主页=  http(s) address of the maker's software page (credit line, about window)
//   电子邮箱=  the maker's e-mail address (about window)
// Every key may be empty; an unusable value reads as empty.
struct MakerLinks {
    QString server; // as written in the file; VersionNotice::serverUrl checks it
    QUrl homePage;  // http or https with a host, else empty
    QString mail;   // an address with one '@' and no blanks, else empty

    // mailto:<mail>, or empty.
    QUrl mailLink() const;

    // Reads the section from the settings file; a missing file or section gives empty links.
    static MakerLinks read(const QString& iniPath);
};

namespace MakerLinkKeys {
inline const QString Section = QStringLiteral("网站");
inline const QString Server = QStringLiteral("服务器");
inline const QString HomePage = QStringLiteral("软件主页");
inline const QString Mail = QStringLiteral("电子邮箱");
} // namespace MakerLinkKeys
