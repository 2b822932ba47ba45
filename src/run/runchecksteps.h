#pragma once

#include <QString>

struct RunEnvironment;

// What a step of a run returns instead of a path when it failed.
inline QString failureMarker() {
    return QStringLiteral("失败");
}

// The steps of a check run: choice of the files, a new CheckDatabase, the import of every chosen
// file, the checks. The text box shows the steps as they go ("进度：" and one line per step,
// ending "  完成" or "  失败"), while importing the file i of n ("  i/n" and the file's name),
// and in the end the result summary. Returns the CheckDatabase's path, or "失败" when a step
// failed or the run was stopped.
QString RunCheckSteps(RunEnvironment& env);
