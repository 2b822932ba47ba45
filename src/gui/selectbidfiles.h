#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct RunEnvironment;

// The first step of a check run: the user picks a folder (or one BidFile in it), the folder's
// BidFiles (*.bsj, then *.bsl, sub-folders not searched) become state.selectedFiles and the
// file chooser lets the user tick the ones to check. Returns 1 when the run goes on with the
// ticked files, 0 after a message (nothing usable picked, no BidFile found) or when the user
// cancelled or ticked nothing; the run flag is then 0 as well.
int SelectBidFiles(RunEnvironment& env);

// The ticks the file chooser opens with: every file after a folder was picked, only the picked
// file after a single file was picked (pickedFileName is then its name).
QList<bool> InitialTicks(const QStringList& files, const QString& pickedFileName);
