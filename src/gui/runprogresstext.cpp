/*
 * Builds the progress text cumulatively: m_prefix holds the finished steps plus the line of the
 * step in progress, m_step records which step that is, and each call sets m_text to the prefix
 * plus an ending. The calls must follow the run's order (selecting, creatingDatabase, importing
 * for each file, imported), because each one extends the prefix the previous step left.
 */
#include "runprogresstext.h"

namespace {

const QString Done = QStringLiteral("  完成");
const QString Failed = QStringLiteral("  失败");
const QString Cancelled = QStringLiteral("  已取消");
const QString Stopped = QStringLiteral("  已终止");
const QString Step1 = QStringLiteral("进度：\r\n    1、选择Veredo文件");
const QString Step4 = QStringLiteral("\r\n    4、执行检查");

QString fileName(const QString& path) {
    // A path with no '/' gives -1 + 1 = 0, so the whole path is kept.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString RunProgressText::selecting() {
    m_step = Step::Selecting;
    // Starting over from Step1 discards the prefix of any earlier run.
    m_prefix = Step1;
    return m_text = Step1;
}

QString RunProgressText::selectionFailed() {
    return m_text = Step1 + Failed;
}

QString RunProgressText::selectionCancelled() {
    return m_text = Step1 + Cancelled;
}

QString RunProgressText::creatingDatabase() {
    m_step = Step::Database;
    m_prefix = Step1 + Done + QStringLiteral("\r\n    2、建立新数据库");
    return m_text = m_prefix;
}

QString RunProgressText::databaseFailed() {
    return m_text = m_prefix + Failed;
}

QString RunProgressText::importing(qsizetype index, qsizetype count, const QString& bidFile) {
    // Only the first importing call extends the prefix; later files replace only the counter and
    // name after it.
    if (m_step != Step::Importing) {
        // The step-3 line is held back until the first file is named.
        m_prefix += Done + QStringLiteral("\r\n    3、解密文件到数据库");
        m_step = Step::Importing;
    }
    // index is 0-based: index 0 of 3 shows "  1/3", then a line "      —>" and the file name.
    return m_text = m_prefix + QStringLiteral("  %1/%2\r\n      —>").arg(index + 1).arg(count) +
                    fileName(bidFile);
}

QString RunProgressText::importFailed() {
    return m_text = m_prefix + Failed;
}

QString RunProgressText::imported() {
    m_step = Step::Checking;
    return m_text = m_prefix + Done;
}

QString RunProgressText::checksFailed() {
    return m_text = m_prefix + Done + Step4 + Failed;
}

QString RunProgressText::stopped() {
    // After the import the prefix still ends at the step-3 line, so step 3 is closed as done
    // before step 4 is added as stopped.
    if (m_step == Step::Checking)
        return m_text = m_prefix + Done + Step4 + Stopped;
    return m_text = m_prefix + Stopped;
}
