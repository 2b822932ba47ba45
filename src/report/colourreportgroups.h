#pragma once

class Progress;
class ReportBook;

// Writes every second group of the unit-price report (columns 1..8) and of the material
// report (columns 1..9) in the group colour RGB 192, 96, 0 and the other groups, the first
// among them, in the default colour (so colouring again after a narrowing is right), and the
// catalogue's counts (rows 2..8, column 4) in red. Groups are those of ReportGroups. Does
// nothing unless tab 2 is the unit-price report; tab 3 is coloured when it is the material
// report.
void ColourReportGroups(ReportBook& book, Progress& progress);
