/*
 * Only the status string needs the mutex; the numbers and the stop flag are atomics read without
 * locking.
 */
#include "threadprogress.h"

#include <QMutexLocker>

void ThreadProgress::setStatus(const QString& text) {
    const QMutexLocker lock(&m_mutex);
    m_status = text;
}

QString ThreadProgress::status() const {
    const QMutexLocker lock(&m_mutex);
    return m_status;
}

void ThreadProgress::reset() {
    setStatus(QString());
    m_maximum = 0;
    m_position = 0;
    m_stop = false;
}
