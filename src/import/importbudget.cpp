/*
 * Takes a request from the budget only when all of it fits, otherwise marks the budget as run out.
 */
#include "importbudget.h"

bool ImportBudget::take(qint64 bytes) {
    if (bytes > m_left) {
        m_ranOut = true;
        return false;
    }
    m_left -= bytes;
    return true;
}
