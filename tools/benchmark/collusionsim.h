#pragma once

#include <QTextStream>

// The simulation of honest and planted tenders that measures the collusion signals of
// 雷同分析: how many honest pairs each rule flags and how many planted pairs it finds, and how
// many honest tenders show 等差报价 against how many planted ones. tenders honest tenders and as
// many of each planted kind; the same seed gives the same tenders. Writes one line per figure
// to out; returns 0.
int CollusionSimulation(int tenders, unsigned seed, QTextStream& out);
