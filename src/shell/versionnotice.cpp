/*
 * Builds the new-version notice from a reply to the version file. The offered version and the
 * credit line's version are compared as floats. Only a newer offer yields a caption and a download
 * link on the same server that was checked.
 */
#include "versionnotice.h"

#include "numbertext.h"
#include "versionfile.h"

namespace VersionNotice {

float runningVersion(QStringView creditLine) {
    QString line = creditLine.toString();
    line.remove(QStringLiteral("版本："));
    // section splits at single blanks, so "2.01  Veredo标书检查" still yields "2.01" as the first
    // word.
    const QString first = line.section(u' ', 0, 0);
    double value = 0.0;
    return NumberText::parseDecimalLiteral(first, value) ? static_cast<float>(value) : 0.0f;
}

QUrl serverUrl(const QString& server, const QString& path) {
    QString authority = server.trimmed();
    const QString scheme = QStringLiteral("http://");
    if (authority.startsWith(scheme, Qt::CaseInsensitive))
        authority = authority.mid(scheme.size());
    // One trailing slash is allowed: "host:8080/" becomes "host:8080", while "host//" still holds
    // a '/' and is refused.
    if (authority.endsWith(u'/'))
        authority.chop(1);
    if (authority.isEmpty() || authority.contains(u'/') || authority.contains(u'@') ||
        authority.contains(u'?') || authority.contains(u'#') || authority.contains(u' '))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(authority, QUrl::StrictMode);
    url.setPath(path);
    // In strict mode, a malformed host or port leaves the URL invalid or without a host, and both
    // cases give empty.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

QString caption(const QString& versionText) {
    return QStringLiteral("有新版本[") + versionText + QStringLiteral("]，请按此下栽。");
}

QUrl downloadLink(const QString& server, const QString& versionText) {
    QUrl url = serverUrl(server, DownloadPath);
    if (url.isEmpty())
        return {};
    // Each query value is percent-encoded on its own, so an '&' or '=' in it cannot split the
    // query; version "2.02" gives a file name ending in "2.02.rar".
    const QByteArray file =
        QUrl::toPercentEncoding(VersionFile::ProgramName + versionText + QStringLiteral(".rar"));
    const QByteArray work = QUrl::toPercentEncoding(QStringLiteral("软件库"));
    const QByteArray query = "filename=" + file + "&leibie=&work=" + work;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

std::optional<Notice> noticeFor(QByteArrayView reply, QStringView creditLine,
                                const QString& server) {
    const std::optional<VersionFile::Offer> offer = VersionFile::offeredVersion(reply);
    // An offer whose word is not a number has version 0, so it is never newer than a running
    // version of 0 or more.
    if (!offer || !isNewer(offer->version, runningVersion(creditLine)))
        return std::nullopt;
    return Notice{caption(offer->text), downloadLink(server, offer->text)};
}

} // namespace VersionNotice
