#include "versionfile.h"

#include "gbk.h"
#include "numbertext.h"

#include <QStringList>

namespace VersionFile {

QString reduceDoubleBlanks(QStringView line) {
    // QString::replace scans once and does not look at the text it has just written.
    return line.toString().replace(QStringLiteral("  "), QStringLiteral(" "));
}

std::optional<Offer> offeredVersion(QByteArrayView reply) {
    if (reply.isEmpty())
        return std::nullopt;
    const QString text = Gbk::decode(reply);
    for (QStringView line : QStringView(text).split(QStringLiteral("\r\n"))) {
        const QString reduced = reduceDoubleBlanks(line);
        if (!reduced.contains(ProgramName))
            continue;
        const QStringList words = reduced.split(u' ');
        if (words.size() < 2)
            return std::nullopt;
        Offer offer{words.at(1), 0.0f};
        double value = 0.0;
        if (NumberText::parseDecimalLiteral(offer.text, value))
            offer.version = static_cast<float>(value);
        return offer;
    }
    return std::nullopt;
}

} // namespace VersionFile
