/*
 * Reads the maker's server, home page and mail address from the settings file. The server is kept
 * as written; an unusable page or address becomes an empty value.
 */
#include "makerlinks.h"

#include "inifile.h"

namespace {

QUrl webPage(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return {};
    return url;
}

QString mailAddress(const QString& text) {
    const QString address = text.trimmed();
    const qsizetype at = address.indexOf(u'@');
    // Rejects a missing '@', a leading one, a second one and a trailing one: "a@b" passes, while
    // "@b", "a@b@c" and "a@" give empty.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1)
        return {};
    for (QChar c : address)
        if (c.isSpace() || c == u'?' || c == u'&' || c == u'#' || c == u'/')
            return {};
    return address;
}

} // namespace

QUrl MakerLinks::mailLink() const {
    // An empty address gives an empty URL rather than a bare "mailto:".
    if (mail.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(mail);
    return url;
}

MakerLinks MakerLinks::read(const QString& iniPath) {
    const IniFile ini(iniPath);
    MakerLinks links;
    links.server = ini.value(MakerLinkKeys::Section, MakerLinkKeys::Server);
    links.homePage = webPage(ini.value(MakerLinkKeys::Section, MakerLinkKeys::HomePage));
    links.mail = mailAddress(ini.value(MakerLinkKeys::Section, MakerLinkKeys::Mail));
    return links;
}
