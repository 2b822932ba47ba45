#pragma once

#include <QRect>
#include <QString>
#include <QTest>

// A Qt Test data table of a window's controls as laid out: columns "name" (the control's object
// name), "geometry" (QRect, in the window) and "text" (its caption, empty for none); each row is
// named after its control.
namespace ControlTable {

inline void addColumns() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
}

inline void addRow(const char16_t* name, QRect geometry, const char16_t* text) {
    QTest::newRow(QString::fromUtf16(name).toUtf8().constData())
        << QString::fromUtf16(name) << geometry << QString::fromUtf16(text);
}

} // namespace ControlTable
