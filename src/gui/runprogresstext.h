#pragma once

#include <QString>

// The progress text of a check run in the main window's text box, step by step: "进度：" and
// one line per step ending "  完成", "  失败" (the step could not be done), "  已取消" (the
// reviewer cancelled the choice of files) or "  已终止" (the reviewer stopped the run), the file
// being imported ("  i/n" and a line with its name), and in the end the result summary. Each call
// returns the whole new text (lines separated by "\r\n"); the object remembers the steps done so
// far.
class RunProgressText {
public:
    QString selecting();          // step 1 begins
    QString selectionFailed();    // step 1 ends "  失败"
    QString selectionCancelled(); // step 1 ends "  已取消"
    QString creatingDatabase();   // step 1 done, step 2 begins
    QString databaseFailed();     // step 2 ends "  失败"
    QString importing(qsizetype index, qsizetype count, const QString& bidFile); // file index+1
    QString importFailed(); // step 3 ends "  失败"
    QString imported();     // step 3 done
    QString checksFailed(); // step 3 done, step 4 "执行检查  失败"

    // The text after a stop: the step the run was in ends "  已终止" (after the import: step 4
    // "执行检查  已终止").
    QString stopped();

    const QString& text() const { return m_text; }

private:
    enum class Step { Selecting, Database, Importing, Checking };

    QString m_text;
    QString m_prefix; // the text up to the line of the step in progress
    Step m_step = Step::Selecting;
};
