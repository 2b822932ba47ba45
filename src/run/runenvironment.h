#pragma once

#include "appstate.h"

class Connection;
class Decryptor;
class Progress;
class Prompter;
class RecordSet;
class RunControls;

// What a check run works with: the shared state, the window that started it (through its
// ports), the decryption library of the process and the window's connection and record set.
struct RunEnvironment {
    AppState& state;
    RunControls& controls;
    Progress& progress;
    Prompter& prompter;
    Decryptor& decryptor;
    Connection& connection;
    RecordSet& recordSet;

    // Check commands that have not returned yet. A stopped run stays on the stack until its next
    // test of the run flag; no new run starts before it has returned.
    int runsOnStack = 0;
};
