#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// What the version check shows when the maker offers a newer version: the caption of the
// hyperlink label and the download address, both built from the offered version's text.
namespace VersionNotice {

// The path of the version file on the maker's web server.
inline const QString VersionFilePath = QStringLiteral("/Software-version.txt");
// The path of the download page on the maker's web server.
inline const QString DownloadPath = QStringLiteral("/function/download.asp");

// The running version: the first word of the credit line once "版本：" is removed, as a 32-bit
// float ("版本：2.01  Veredo标书检查" -> 2.01f; 0 when that word is not a number).
float runningVersion(QStringView creditLine);

// Versions compare as 32-bit floats, not as dotted texts: 2.1 is newer than 2.01, 2.10 == 2.1.
inline bool isNewer(float offered, float running) {
    return running < offered;
}

// The address of path on the maker's web server, plain HTTP. server is "host", "host:port"
// or "http://host[:port][/]"; anything else (empty, another scheme, a path, user info) gives
// an empty QUrl, which turns the version check off.
QUrl serverUrl(const QString& server, const QString& path);

// "有新版本[2.02]，请按此下栽。"
QString caption(const QString& versionText);

// The download page for the offered version, every query value percent-encoded (UTF-8):
// ?filename=Veredo标书检查<version>.rar&leibie=&work=软件库. Empty when the server is.
QUrl downloadLink(const QString& server, const QString& versionText);

struct Notice {
    QString caption;
    QUrl link;
};

// The notice for a reply of the version file, or nothing when the reply offers no version
// newer than the credit line's (empty reply, no program line, a word that is not a number,
// an equal or older version).
std::optional<Notice> noticeFor(QByteArrayView reply, QStringView creditLine,
                                const QString& server);

} // namespace VersionNotice
