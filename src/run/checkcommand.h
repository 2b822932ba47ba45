#pragma once

#include <QString>

struct RunEnvironment;

// The captions of the check button: idle, and while a run is in progress (a click then stops
// the run).
inline QString checkCaption() {
    return QStringLiteral("一致性检查");
}
inline QString stopCaption() {
    return QStringLiteral("终止检查");
}

// A click on the check button: starts a check run, or stops the one in progress. A run goes
// from the choice of the files to the result summary; it ends early when it fails or when a stop
// clears the run flag. The window is back in its idle state when the command returns.
void CheckCommand(RunEnvironment& env);

// Ends the run state of the window: run flag 0, the check button idle and enabled, the report
// button enabled, the progress bar at 0 and the status line empty.
void ResetRunControls(RunEnvironment& env);

// The letters (from "ABCDTERSU", in that order) of the ticked profession boxes. When none is
// ticked the user is asked whether to take them all; the answer Cancel gives an empty text.
// The boxes are disabled afterwards in every case.
QString CollectProfessionCodes(RunEnvironment& env);
