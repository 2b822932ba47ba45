/*
 * Runs one check through four numbered steps: select BidFiles, create a CheckDatabase, import each
 * file, run the checks. The progress text is rewritten as each step begins and ends with 完成 or 失败.
 * A failing step returns failureMarker(). Between steps a zero runFlag also returns it and leaves
 * the text unchanged. On success the checks' summary replaces the progress text, and the
 * CheckDatabase path is returned.
 */
#include "runchecksteps.h"

#include "createcheckdatabase.h"
#include "importbidfile.h"
#include "prompter.h"
#include "runchecks.h"
#include "runcontrols.h"
#include "runenvironment.h"
#include "selectbidfiles.h"

namespace {

const QString Done = QStringLiteral("  完成");
const QString Failed = QStringLiteral("  失败");

QString fileName(const QString& path) {
    // Only "/" is looked for. A path without one is shown whole.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString RunCheckSteps(RunEnvironment& env) {
    RunControls& controls = env.controls;
    QString text = QStringLiteral("进度：\r\n    1、选择Veredo文件");
    controls.setProgressText(text);
    if (SelectBidFiles(env) == 0) {
        controls.setProgressText(text + Failed);
        return failureMarker();
    }
    if (env.state.runFlag == 0)
        return failureMarker();

    // text grows step by step. At this point it reads "进度：\r\n    1、选择Veredo文件  完成\r\n
    // 2、建立新数据库".
    text += Done + QStringLiteral("\r\n    2、建立新数据库");
    controls.setProgressText(text);
    const QString checkDatabase = CreateCheckDatabase(env.state.programFolder, env.prompter);
    if (checkDatabase == failureMarker()) {
        controls.setProgressText(text + Failed);
        return failureMarker();
    }
    if (env.state.runFlag == 0)
        return failureMarker();

    // The step-3 line is written with the file being imported, then with its outcome.
    const QString prefix = text + Done + QStringLiteral("\r\n    3、解密文件到数据库");
    // The import may not change the list while it runs through it.
    const QStringList files = env.state.selectedFiles;
    const qsizetype count = files.size();
    for (qsizetype i = 0; i < count; ++i) {
        // For the second of five files the line ends "  2/5", then a new line with an arrow and
        // that file's name.
        controls.setProgressText(prefix +
                                 QStringLiteral("  %1/%2\r\n      —>").arg(i + 1).arg(count) +
                                 fileName(files.at(i)));
        controls.letEventsThrough();
        ImportEnvironment import{env.connection, env.state.settings, env.progress, env.prompter,
                                 env.decryptor};
        // A zero from ImportBidFile ends the whole run, and no later file is imported.
        if (ImportBidFile(files.at(i), checkDatabase, import) == 0) {
            controls.setProgressText(prefix + Failed);
            return failureMarker();
        }
        if (env.state.runFlag == 0)
            return failureMarker();
    }
    controls.setProgressText(prefix + Done);

    QString error;
    // An empty summary counts as failure, and error then carries the database's text, if any.
    const QString summary =
        RunChecks(checkDatabase, env.connection, env.recordSet, env.state.checkCounts, &error);
    if (summary.isEmpty()) {
        // A check that could not run must not look like a bid without findings.
        controls.setProgressText(prefix + Done + QStringLiteral("\r\n    4、执行检查  失败"));
        env.prompter.tell(PromptIcon::Question, QStringLiteral("错误提示："),
                          QStringLiteral("检查数据库无法完成检查：") + checkDatabase +
                              (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        return failureMarker();
    }
    // The summary takes the place of the whole progress text.
    controls.setProgressText(summary);
    return checkDatabase;
}
