#pragma once

#include <QtGlobal>

class Progress;
struct DbfTable;
struct ImportContext;

// Segment 10: the main materials of the whole bid (主材表), one statement per record.
void MapMaterials(const DbfTable& table, qint64 records, ImportContext& context,
                  Progress& progress);

// Segment 13: the labour, material and machine list (工料机表), one statement per record.
void MapLabourMaterialMachine(const DbfTable& table, qint64 records, ImportContext& context,
                              Progress& progress);
