#pragma once

#include "biddata.h"
#include "referencefindings.h"

#include <QString>

class Connection;
class Progress;

// Empties 控制价对比结果 and 报价浮动率, writes the findings against the reference and the float
// rates into them (次序 from 1 in the order given) and the twelve counts into the catalogue rows
// 19 on, in one transaction. Rolls back on a failure (false, error set) or when progress says
// stop (false, error empty).
bool WriteReferenceFindings(Connection& db, const BidData& data, const ReferenceFindings& findings,
                            Progress& progress, QString& error);
