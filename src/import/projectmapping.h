#pragma once

#include <QtGlobal>

class Progress;
struct DbfTable;
struct ImportContext;

// Segment 1: record 1 is the project (工程项目简介表), records 2 … are its unit projects
// (专业工程列表), which also make up the context's unit project list.
void MapProjectList(const DbfTable& table, qint64 records, ImportContext& context,
                    Progress& progress);

// Segment 3: the price summary lines (总价汇总表); lines without a name are left out.
void MapPriceSummary(const DbfTable& table, qint64 records, ImportContext& context,
                     Progress& progress);
