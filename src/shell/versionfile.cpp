#include "versionfile.h"

#include "gbk.h"
#include "numbertext.h"

#include <QStringDecoder>
#include <QStringList>

namespace VersionFile {

QString reduceDoubleBlanks(QStringView line) {
    // QString::replace scans once and does not look at the text it has just written.
    return line.toString().replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString decodeReply(QByteArrayView reply) {
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    if (reply.startsWith(QByteArrayView(Bom, 3)))
        return QString::fromUtf8(reply.sliced(3));
    // Without a mark, a file that is valid UTF-8 and names the program in UTF-8 is UTF-8 (the
    // program's name in UTF-8 bytes is not valid GBK text that names it); anything else is GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(reply);
    if (!utf8.hasError() && asUtf8.contains(ProgramName))
        return asUtf8;
    return Gbk::decode(reply);
}

std::optional<Offer> offeredVersion(QByteArrayView reply) {
    if (reply.isEmpty())
        return std::nullopt;
    const QString text = decodeReply(reply);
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
