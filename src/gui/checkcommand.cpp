#include "checkcommand.h"

#include "checkrun.h"
#include "checkrunthread.h"
#include "databasefiles.h"
#include "progress.h"
#include "prompter.h"
#include "runcontrols.h"
#include "runenvironment.h"
#include "selectbidfiles.h"

namespace {

const QString AllProfessions = QStringLiteral("ABCDTERSU");
constexpr int FirstProfessionTag = 101;

void tell(RunEnvironment& env, const Notice& notice) {
    env.prompter.tell(notice.icon, notice.title, notice.text);
}

void tell(RunEnvironment& env, const std::optional<Notice>& message) {
    if (message)
        tell(env, *message);
}

} // namespace

void ResetRunControls(RunEnvironment& env) {
    env.controls.setCheckButtonCaption(checkCaption());
    env.controls.setReportButtonEnabled(true);
    env.controls.setCheckButtonEnabled(true);
    // A maximum of 0 would draw the bar as busy: an idle window shows an empty bar.
    env.progress.setMaximum(100);
    env.progress.setPosition(0);
    env.progress.setStatus(QString());
}

QString CollectProfessionCodes(RunEnvironment& env) {
    QString codes;
    for (int n = 0; n < AllProfessions.size(); ++n) {
        if (env.controls.professionChecked(FirstProfessionTag + n))
            codes += AllProfessions.at(n);
    }
    if (codes.isEmpty() &&
        env.prompter.prompt(PromptIcon::Question, PromptButtons::OkCancel, QStringLiteral("提示："),
                            QStringLiteral("你没有选择专业工程，默认为全部选择？")) ==
            PromptAnswer::Ok) {
        codes = AllProfessions;
        for (int n = 0; n < AllProfessions.size(); ++n)
            env.controls.setProfessionChecked(FirstProfessionTag + n, true);
    }
    for (int n = 0; n < AllProfessions.size(); ++n)
        env.controls.setProfessionEnabled(FirstProfessionTag + n, false);
    return codes;
}

void CheckCommand(RunEnvironment& env) {
    if (env.run.active()) {
        // A stopped run is let finish its current record; until it has ended the button takes
        // no new start.
        if (!env.run.stopRequested()) {
            ResetRunControls(env);
            env.controls.setCheckButtonEnabled(false);
            env.run.requestStop();
        }
        return;
    }

    env.controls.setCheckButtonCaption(stopCaption());
    env.controls.setReportButtonEnabled(false);
    if (CollectProfessionCodes(env).isEmpty()) {
        ResetRunControls(env);
        return;
    }

    // Step 1 on this thread: the folder browser and the chooser are the window's.
    env.controls.setProgressText(env.text.selecting());
    const Outcome selected = SelectBidFiles(env);
    if (!selected.isFinished()) {
        for (const Notice& notice : selected.notices())
            tell(env, notice);
        if (selected.isFailed())
            tell(env, selected.reason());
        // A choice the reviewer cancelled is no failure.
        env.controls.setProgressText(selected.isStopped() ? env.text.selectionCancelled()
                                                          : env.text.selectionFailed());
        ResetRunControls(env);
        return;
    }

    // Steps 2 to 4 in the background; the window hears of them through env.run's signals.
    env.controls.setProgressText(env.text.creatingDatabase());
    CheckRunRequest request;
    request.bidFiles = env.state.selectedFiles;
    request.reference = env.state.referenceFile;
    request.settings = env.state.settings;
    request.programFolder = env.state.programFolder;
    env.run.start(std::move(request));
}

void EndCheckCommand(RunEnvironment& env, const CheckRunResult& result) {
    using Outcome = CheckRunResult::Outcome;
    RunControls& controls = env.controls;
    Outcome outcome = result.outcome;
    // A stop that came after the last check (or a window closed then) still ends the run as
    // stopped: the user asked for no results, and none are shown or left behind.
    if (outcome == Outcome::Finished && env.run.stopRequested()) {
        RemoveDatabaseFiles(result.checkDatabase);
        outcome = Outcome::Stopped;
    }
    switch (outcome) {
    case Outcome::Finished:
        env.state.checkCounts = result.counts;
        controls.setProgressText(result.summary);
        controls.showRunResults(result.checkDatabase);
        break;
    case Outcome::Stopped:
        controls.setProgressText(env.text.stopped());
        break;
    case Outcome::FileFailed:
        tell(env, result.message);
        controls.setProgressText(env.text.importFailed());
        break;
    case Outcome::DatabaseFailed:
    case Outcome::DatabaseInUse:
    case Outcome::OutputIsBidFile:
    case Outcome::OutputNotCheckDatabase:
        tell(env, result.message);
        controls.setProgressText(env.text.databaseFailed());
        break;
    case Outcome::ChecksFailed:
        controls.setProgressText(env.text.checksFailed());
        tell(env, result.message);
        break;
    }
    ResetRunControls(env);
}

void ConnectCheckRun(RunEnvironment& env, QObject& context) {
    CheckRunThread* run = &env.run;
    QObject::connect(run, &CheckRunThread::importing, &context,
                     [&env](qsizetype index, qsizetype count, const QString& bidFile) {
                         env.controls.setProgressText(env.text.importing(index, count, bidFile));
                     });
    QObject::connect(run, &CheckRunThread::imported, &context,
                     [&env] { env.controls.setProgressText(env.text.imported()); });
    QObject::connect(run, &CheckRunThread::progressChanged, &context,
                     [&env](const QString& status, qint64 maximum, qint64 position) {
                         // After a stop the window is idle already; a late report of the
                         // ending run must not fill the bar again.
                         if (!env.run.running())
                             return;
                         env.progress.setStatus(status);
                         env.progress.setMaximum(maximum);
                         env.progress.setPosition(position);
                     });
    QObject::connect(run, &CheckRunThread::ended, &context,
                     [&env](const CheckRunResult& result) { EndCheckCommand(env, result); });
}
