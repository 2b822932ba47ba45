/*
 * Turns a click on the check button into a start or a stop of a check run. A start sets the run
 * flag, gives the button its stop caption, collects the professions and runs the check steps. The
 * counter env.runsOnStack, held up by OnStack for the whole run, tells a later click that a run is
 * still on the stack.
 */
#include "checkcommand.h"

#include "decryptor.h"
#include "progress.h"
#include "prompter.h"
#include "runchecksteps.h"
#include "runcontrols.h"
#include "runenvironment.h"

namespace {

// Letter n of this text belongs to the profession box tagged FirstProfessionTag + n; for example,
// 'T' at index 4 is box 105.
const QString AllProfessions = QStringLiteral("ABCDTERSU");
constexpr int FirstProfessionTag = 101;

// Counts the check command on the stack for as long as it runs.
class OnStack {
public:
    explicit OnStack(RunEnvironment& env) : m_env(env) { ++m_env.runsOnStack; }
    ~OnStack() { --m_env.runsOnStack; }
    OnStack(const OnStack&) = delete;
    OnStack& operator=(const OnStack&) = delete;

private:
    RunEnvironment& m_env;
};

} // namespace

void ResetRunControls(RunEnvironment& env) {
    env.state.runFlag = 0;
    env.controls.setCheckButtonCaption(checkCaption());
    env.controls.setReportButtonEnabled(true);
    env.controls.setCheckButtonEnabled(true);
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
    if (env.state.runFlag == 1 && env.controls.checkButtonCaption() == stopCaption()) {
        // A stop request, handled while the run lets window events through. The run ends at
        // its next test of the run flag; until it has returned the button takes no new start.
        ResetRunControls(env);
        if (env.runsOnStack > 0)
            env.controls.setCheckButtonEnabled(false);
        return;
    }
    // Any other click while a run is still on the stack starts nothing.
    if (env.runsOnStack > 0)
        return;

    {
        const OnStack onStack(env);
        env.state.runFlag = 1;
        env.controls.setCheckButtonCaption(stopCaption());
        env.controls.setReportButtonEnabled(false);
        env.decryptor.beginRun();

        if (!CollectProfessionCodes(env).isEmpty()) {
            const QString result = RunCheckSteps(env);
            // An empty result or the failure marker shows nothing and leaves the report state as
            // it was.
            if (!result.isEmpty() && result != failureMarker()) {
                env.controls.showRunResults(result);
                env.state.reportDirty = 1;
            }
        }
    }
    // Called after the OnStack scope has closed, so runsOnStack is already back down when the
    // button is enabled again.
    ResetRunControls(env);
}
