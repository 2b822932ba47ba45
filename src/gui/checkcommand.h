#pragma once

#include <QString>

class QObject;
struct CheckRunResult;
struct RunEnvironment;

// The captions of the check button: idle, and while a run is in progress (a click then stops
// the run).
inline QString checkCaption() {
    return QStringLiteral("一致性检查");
}
inline QString stopCaption() {
    return QStringLiteral("终止检查");
}

// The window's check command, on the window's thread. Everything here returns at once; the run
// itself works on env.run's worker thread.

// A click on the check button. Without a run: collects the professions, lets the user choose
// the BidFiles (folder browser and file chooser) and starts the run in the background; the
// window stays in its run state until the run has ended. During a run: a stop request; the
// window is idle at once, but the check button stays disabled until the stopped run has ended.
void CheckCommand(RunEnvironment& env);

// Connects env.run's signals to the window: the progress text follows the run's steps, the
// status line and bar its progress, and its end is shown (EndCheckCommand). context is the
// window; the connections end with it.
void ConnectCheckRun(RunEnvironment& env, QObject& context);

// The end of a run: the summary and the report browser after a run that finished, the message
// of one that failed and the progress text ending "  失败" where it failed, the text ending
// "  已终止" where a stopped run was; then the window's idle state. The report browser marks the
// results it is handed as unsaved.
void EndCheckCommand(RunEnvironment& env, const CheckRunResult& result);

// Ends the run state of the window: the check button idle and enabled, the report button
// enabled, the progress bar at 0 and the status line empty.
void ResetRunControls(RunEnvironment& env);

// The letters (from "ABCDTERSU", in that order) of the ticked profession boxes. When none is
// ticked the user is asked whether to take them all; the answer Cancel gives an empty text.
// The boxes are disabled afterwards in every case.
QString CollectProfessionCodes(RunEnvironment& env);
