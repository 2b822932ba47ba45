#include "materialmapping.h"

#include "importcontext.h"
#include "progress.h"
#include "tablecolumns.h"

#include <initializer_list>

namespace {

// Whether a list's statements carry the group keys of name and unit after the four texts.
enum class Keys : bool { Without, Folded };

// Both lists: four texts (LRH, MCGG, LB, DW), for the main materials the half-width forms of
// name and unit that the checks group by, then numbers written as the cells read.
void mapResources(const DbfTable& table, qint64 records, const QString& sql, Keys keys,
                  std::initializer_list<const char16_t*> numberFields, ImportContext& context,
                  Progress& progress) {
    const TableColumns columns(table);
    const int texts[] = {
        columns.position(QStringLiteral("LRH")),
        columns.position(QStringLiteral("MCGG")),
        columns.position(QStringLiteral("LB")),
        columns.position(QStringLiteral("DW")),
    };
    QList<int> numbers;
    for (const char16_t* field : numberFields)
        numbers << columns.position(QString::fromUtf16(field));

    StatementList& list = context.importStatements;
    for (qint64 j = 1; j <= records; ++j) {
        list.add(sql);
        for (int position : texts)
            list.addText(columns.cell(j, position));
        if (keys == Keys::Folded) { // MCGG and DW
            AddFolded(list, columns.cell(j, texts[1]));
            AddFolded(list, columns.cell(j, texts[3]));
        }
        for (int position : numbers)
            list.addBare(columns.cell(j, position));
        progress.setPosition(j);
        progress.pump();
    }
    progress.setPosition(0);
}

} // namespace

void MapMaterials(const DbfTable& table, qint64 records, ImportContext& context,
                  Progress& progress) {
    progress.setStatus(QStringLiteral("导入主材表"));
    const QString sql = QStringLiteral(
        "INSERT  INTO 主材表 (来源, 材料名称, 类别属性, 单位, 名称键, 单位键, 单价, 采保费, "
        "损耗系数, 数量, 合价) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    mapResources(table, records, sql, Keys::Folded, {u"DJ", u"CGF", u"XHL", u"HJL", u"HJ"}, context,
                 progress);
}

void MapLabourMaterialMachine(const DbfTable& table, qint64 records, ImportContext& context,
                              Progress& progress) {
    progress.setStatus(QStringLiteral("导入工料机表"));
    const QString sql = QStringLiteral(
        "INSERT  INTO 工料机表 (来源, 材料名称, 类别属性, 单位, 定额单价, 单价, 数量) VALUES "
        "(?,?,?,?,?,?,?)");
    mapResources(table, records, sql, Keys::Without, {u"DJ_JJ", u"DJ", u"HJL"}, context, progress);
}
