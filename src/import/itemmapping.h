#pragma once

#include <QByteArrayView>
#include <QString>

class Progress;
struct DbfTable;
struct ImportContext;

// The Segments of one unit project's group. Each mapping appends its statements to the
// context, one per record in record order (the unpriced materials two).

// Bill items (清单计价表) with their descriptions from the memo Segment that follows them;
// afterwards the context's unit code is the first 4 bytes of record 1's source code.
void MapBillItems(const DbfTable& table, qint64 records, QByteArrayView memo,
                  ImportContext& context, Progress& progress);

// Items charged by coefficient (清单计价表), numbered 系数项目1, 系数项目2, … per Segment.
void MapCoefficientItems(const DbfTable& table, qint64 records, ImportContext& context,
                         Progress& progress);

// Separately listed unpriced materials: every record once into 清单计价表, then every record
// once more into 主材表.
void MapUnpricedMaterials(const DbfTable& table, qint64 records, ImportContext& context,
                          Progress& progress);

// Measures of the first kind (措施费表, 措施费1).
void MapMeasuresOne(const DbfTable& table, qint64 records, ImportContext& context,
                    Progress& progress);

// Measures of the second kind (措施费表, 措施费2), laid out like the bill items.
void MapMeasuresTwo(const DbfTable& table, qint64 records, ImportContext& context,
                    Progress& progress);

// The memo text that the pointer (a block number as decimal text) addresses: from offset
// pointer × 64 + 8 up to the first zero byte or the end of the memo, GBK, with each line
// break turned into two blanks. Empty when the offset lies outside the memo.
QString MemoText(QByteArrayView memo, const QString& pointer);
