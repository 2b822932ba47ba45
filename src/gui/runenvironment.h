#pragma once

#include "appstate.h"
#include "runprogresstext.h"

class CheckRunThread;
class Progress;
class Prompter;
class RunControls;

// What the window's check command works with, all on the window's thread: the shared state, the
// window (through its ports), the window's status line and progress bar, its message boxes, the
// run in the background and the progress text built so far.
struct RunEnvironment {
    AppState& state;
    RunControls& controls;
    Progress& progress;
    Prompter& prompter;
    CheckRunThread& run;
    RunProgressText text;
};
