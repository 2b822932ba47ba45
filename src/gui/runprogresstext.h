#pragma once

#include <QString>

// The progress text of a check run in the main window's text box, step by step: "进度：" and
// one line per step ending "  完成" or "  失败", the file being imported ("  i/n" and a line with
// its name), and in the end the result summary. Each call returns the whole new text (lines
// separated by "\r\n"); the object remembers the steps done so far.
class RunProgressText {
public:
    QString selecting();        // step 1 begins
    QString selectionFailed();  // step 1 ends "  失败"
    QString creatingDatabase(); // step 1 done, step 2 begins
    QString databaseFailed();   // step 2 ends "  失败"
    QString importing(qsizetype index, qsizetype count, const QString& bidFile); // file index+1
    QString importFailed(); // step 3 ends "  失败" (also when the import was stopped)
    QString imported();     // step 3 done
    QString checksFailed(); // step 3 done, step 4 "执行检查  失败"

    // The text after a stop: the step being imported ends "  失败"; a stop between steps leaves
    // the text as it is.
    QString stopped();

    const QString& text() const { return m_text; }

private:
    QString m_text;
    QString m_importPrefix; // the text up to the step-3 line, while importing
    bool m_importing = false;
};
