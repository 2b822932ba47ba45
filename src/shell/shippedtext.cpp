/*
 * Reads a whole shipped file, decodes it as GBK and turns its CR LF line ends into "\n".
 */
#include "shippedtext.h"

#include "gbk.h"

#include <QFile>

namespace ShippedText {

QString read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Gbk::decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace ShippedText
