#include "memotexts.h"

#include "gbk.h"
#include "importbudget.h"
#include "numbertext.h"

#include <cmath>
#include <cstring>

QString MemoTexts::endReading() {
    m_left = 0;
    return {};
}

QString MemoTexts::text(const QString& pointer) {
    return textAt(NumberText::parsePrefix(pointer));
}

QString MemoTexts::text(QByteArrayView pointer) {
    return textAt(NumberText::parsePrefix(pointer));
}

QString MemoTexts::textAt(double pointer) {
    const double block = std::trunc(pointer);
    if (!(block >= 0) || block * 64 + 8 >= static_cast<double>(m_memo.size()))
        return {};
    const qint64 start = static_cast<qint64>(block) * 64 + 8;
    if (const auto read = m_read.constFind(start); read != m_read.cend())
        return *read;

    // The end is looked for only as far as a text may reach now, so every byte looked at is
    // either read or ends the reading: the work stays within the memo's size.
    const char* first = m_memo.data() + start;
    const qint64 limit = qMin(m_left, LongestText);
    const qint64 searched = qMin(m_memo.size() - start, limit + 1);
    const void* zero = std::memchr(first, 0, size_t(searched));
    qint64 length = zero ? static_cast<const char*>(zero) - first : searched;
    if (length > limit) {
        m_overrun = true;
        if (limit < LongestText) // the memo's bytes are used up
            return endReading();
        length = LongestText;
    }
    const qint64 spanStart = start - 8;
    const qint64 spanEnd = start + length;
    const auto next = m_spans.lowerBound(spanStart);
    if ((next != m_spans.cend() && next.key() < spanEnd) ||
        (next != m_spans.cbegin() && std::prev(next).value() > spanStart)) {
        m_overrun = true;
        return endReading();
    }
    if (m_budget && !m_budget->take(ImportBudget::stringBytes(length)))
        return {};
    m_spans.insert(spanStart, spanEnd);
    m_left -= length;
    QString text = Gbk::decode(m_memo.sliced(start, length));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    m_read.insert(start, text);
    return text;
}
