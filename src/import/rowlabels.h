#pragma once

#include "statementlist.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <span>

class Connection;
struct ImportContext;

// The labels a BidFile's rows carry in the CheckDatabase, given to each row as it is written:
// the detail rows (清单计价表, 措施费表, 主材表, 工料机表) get the category of the first unit
// project whose code is the first four characters of the row's 来源, and the file's name joined
// to that unit project's name ("FILE\NAME"); a detail row no unit project claims gets an empty
// category and the file's name; the summary rows (工程项目简介表, 专业工程列表, 总价汇总表) get
// the file's name. These are the values that labelling the file's rows afterwards, one UPDATE per
// unit project and table, gives them.
//
// A statement that writes one of these tables is run with its mapping's text widened by the label
// columns ("INSERT INTO T (a, b) VALUES (?, ?)" becomes "INSERT INTO T (a, b, 类别, 文件名称)
// VALUES (?, ?, ?, ?)") and its values followed by the labels; any other statement runs as it is.
class RowLabels {
public:
    explicit RowLabels(const ImportContext& context);

    // Whether every table the import writes has the label columns, so that the rows can be
    // labelled as they are written (a CheckDatabase made from the template has them).
    static bool TablesTakeThem(Connection& connection);

    // Runs the statement of that row of the list with its row's labels.
    bool execute(Connection& connection, const StatementList& statements, qsizetype row);

private:
    enum class Kind : quint8 { None, FileName, UnitProject };
    struct Form {
        Kind kind = Kind::None;
        QString sql;
    };

    const Form& formOf(const QString& sql);
    std::span<const QByteArray> unitLabels(QByteArrayView source) const;

    // Each unit project's code, and its category and label; all texts in UTF-8.
    QList<QByteArray> m_codes;
    QList<std::array<QByteArray, 2>> m_labels;
    // A row no unit project claims: an empty category and the file's name (which the summary
    // rows get alone).
    std::array<QByteArray, 2> m_unclaimed;

    QHash<QString, Form> m_forms;
    QString m_lastSql;
    const Form* m_lastForm = nullptr;
};
