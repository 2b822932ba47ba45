#pragma once

#include "numbertext.h"

#include <QList>
#include <QString>

// One value of a statement. Text values are bound as text; bare values are bound as numbers
// when they are decimal literals and as NULL otherwise, so a damaged cell never loses its row.
struct SqlValue {
    enum class Kind : quint8 { Text, Bare };
    Kind kind = Kind::Text;
    QString text;
    // A bare value is read when it is made, where the statements are built (possibly on a
    // reading thread), so binding it later only copies the number.
    double number = 0;
    bool isNumber = false;

    static SqlValue quoted(QString t) { return {Kind::Text, std::move(t)}; }
    static SqlValue bare(QString t)
    {
        SqlValue value{Kind::Bare, std::move(t)};
        value.isNumber = NumberText::parseDecimalLiteral(value.text, value.number);
        return value;
    }
};

// A statement is its SQL text, with a ? in place of each value, plus the values in order.
// Values never go into the text: statements with the same text share one prepared form.
struct Statement {
    QString sql;
    QList<SqlValue> values;
};
