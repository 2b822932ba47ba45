#pragma once

class Progress;
class ReportBook;

// Writes every second group of the unit-price report (columns 1..8) and of the material
// report (columns 1..9) in the group colour RGB 192, 96, 0 and the other groups, the first
// among them, in the default colour (so colouring again after a narrowing is right), and the
// catalogue's counts (column 4 of the rows with the IDs of the checks, 1..7, and of the
// analyses across bids, 14..18) in red. Groups are those of ReportGroups. Does nothing unless tab 2
// is the unit-price report; tab 3 is coloured when it is the material report. The comparison report
// (tab "横向对比", when present) has every second group of one unit project and item code in the
// group colour (columns 1..14), the first in the default colour; the price mirrors (tabs
// "工料机表" and "主材设备表") every second resource (columns 1..9), the first in the default
// colour; the identical-prices report (tab "雷同分析") has the pairs labelled "报价雷同" in red
// (columns 1..8).
void ColourReportGroups(ReportBook& book, Progress& progress);
