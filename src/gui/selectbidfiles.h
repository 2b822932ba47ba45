#pragma once

#include "outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RunEnvironment;

// The first step of a check run: the user picks a folder (or one BidFile in it), the folder's
// BidFiles (*.bsj, then *.bsl, sub-folders not searched) become state.selectedFiles and the
// file chooser lets the user tick the ones to check. Finished: the run goes on with the ticked
// files, and state.referenceFile is the file chosen in the chooser as the reference (the
// tenderer's control price; never among the files, ticked or not). Stopped: the user cancelled the
// folder browser (with the notice that no path was picked), cancelled the chooser or ticked
// nothing. Failed: nothing usable was picked or no BidFile found; the reason is the message for the
// caller to show. The files are chosen on the window's thread; nothing is shown here but the
// browser and the chooser.
Outcome SelectBidFiles(RunEnvironment& env);

// The ticks the file chooser opens with: every file after a folder was picked, only the picked
// file after a single file was picked (pickedFileName is then its name).
QList<bool> InitialTicks(const QStringList& files, const QString& pickedFileName);
