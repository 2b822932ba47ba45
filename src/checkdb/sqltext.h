#pragma once

#include <QString>
#include <QStringView>

// The program's statements are written in the Access dialect; this turns them into SQL that
// SQLite runs well.
namespace SqlText {

// The SQL of a record-set command text: "exec NAME" runs the stored query NAME, that is
// SELECT * FROM "NAME"; any other text is SQL already.
QString commandSql(QStringView commandText);

// A table, view or column name as an SQL identifier: between double quotes, inner ones doubled.
QString quotedIdentifier(QStringView name);

// Replaces the two function forms that the finishing updates put in their WHERE clauses by the
// built-in SQLite expressions with the same meaning, so that indexes can serve them:
//   IsNull(column)      ->  (column IS NULL)
//   Left(column, digits) ->  substr(column,1,digits)
// Only a bare or quoted column name and a literal non-negative integer are rewritten; every
// other call keeps calling the registered functions, its name quoted ("IsNull"(...)) because
// both names are key words in SQLite. Quoted texts and comments are left untouched.
QString rewriteFunctions(QStringView sql);

} // namespace SqlText
