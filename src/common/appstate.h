#pragma once

#include "collusionthresholds.h"
#include "programfolder.h"

#include <QString>
#include <QStringList>

#include <array>

// The three user settings of the settings panel and the thresholds of the analyses across
// bids (kept in the settings file only).
struct Settings {
    bool analyseLabourMaterialMachine = false;
    bool dropTemporaryDatabase = false;
    float priceTolerance = 0.0f;
    // A unit price further than this many percent from the mean of the other bids' is a finding.
    double deviationPercent = 30.0;
    // A pair of bids with at least this share (whole percent) of identical prices is a finding.
    int identicalPricePercent = 30;
    // The thresholds of the other collusion signals.
    CollusionThresholds collusion;
    // Who gives the verdicts on findings; empty: the system user.
    QString reviewer;
};

// State shared by the windows and the run for the whole life of the process. One object,
// owned by main() and passed by reference; there are no globals. Whether a run is going is the
// run's to say (CheckRunThread), whether the reports are unsaved the report browser's.
struct AppState {
    ProgramFolder programFolder;
    QStringList selectedFiles;
    // The file chosen as the reference (the tenderer's control price), or empty; never among
    // selectedFiles.
    QString referenceFile;
    QString pickedFileName;
    std::array<qint64, 7> checkCounts{};
    Settings settings;
};
