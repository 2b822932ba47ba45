#include "runprogresstext.h"

namespace {

const QString Done = QStringLiteral("  完成");
const QString Failed = QStringLiteral("  失败");
const QString Step1 = QStringLiteral("进度：\r\n    1、选择Veredo文件");

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString RunProgressText::selecting() {
    m_importing = false;
    return m_text = Step1;
}

QString RunProgressText::selectionFailed() {
    return m_text = Step1 + Failed;
}

QString RunProgressText::creatingDatabase() {
    m_importing = false;
    m_importPrefix = Step1 + Done + QStringLiteral("\r\n    2、建立新数据库");
    return m_text = m_importPrefix;
}

QString RunProgressText::databaseFailed() {
    return m_text = m_importPrefix + Failed;
}

QString RunProgressText::importing(qsizetype index, qsizetype count, const QString& bidFile) {
    if (!m_importing) {
        // The step-3 line is held back until the first file is named.
        m_importPrefix += Done + QStringLiteral("\r\n    3、解密文件到数据库");
        m_importing = true;
    }
    return m_text = m_importPrefix +
                    QStringLiteral("  %1/%2\r\n      —>").arg(index + 1).arg(count) +
                    fileName(bidFile);
}

QString RunProgressText::importFailed() {
    m_importing = false;
    return m_text = m_importPrefix + Failed;
}

QString RunProgressText::imported() {
    m_importing = false;
    return m_text = m_importPrefix + Done;
}

QString RunProgressText::checksFailed() {
    return m_text = m_importPrefix + Done + QStringLiteral("\r\n    4、执行检查  失败");
}

QString RunProgressText::stopped() {
    return m_importing ? importFailed() : m_text;
}
