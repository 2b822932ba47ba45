#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the file chooser returns: a tick per file, and the file chosen as the reference (the
// tenderer's control price), empty for 无.
struct BidFileChoice {
    QList<bool> ticks;
    QString reference;
};

// What a check run needs from the window that started it: the two command buttons, the
// profession boxes (found by their tag, 101 to 109), the text box that shows the progress
// and the summary, the folder browser and the file chooser.
class RunControls {
public:
    virtual ~RunControls() = default;

    virtual void setCheckButtonCaption(const QString& caption) = 0;
    virtual void setCheckButtonEnabled(bool enabled) = 0;
    virtual void setReportButtonEnabled(bool enabled) = 0;

    virtual bool professionChecked(int tag) const = 0;
    virtual void setProfessionChecked(int tag, bool checked) = 0;
    virtual void setProfessionEnabled(int tag, bool enabled) = 0;

    // The text box of the main window; lines are separated by "\r\n".
    virtual void setProgressText(const QString& text) = 0;

    // The folder browser: a folder or a single file, picked or typed; empty when cancelled.
    virtual QString browseForBidPath(const QString& title) = 0;

    // The modal file chooser over the found files with the ticks it opens with and the
    // reference it proposes (one of the files, or empty for 无). The ticks and the reference
    // chosen when the user confirmed; nothing when the user cancelled or closed the window.
    virtual std::optional<BidFileChoice> chooseBidFiles(const QStringList& files,
                                                        const QList<bool>& ticks,
                                                        const QString& proposedReference) = 0;

    // Hands a finished run's CheckDatabase to the report browser.
    virtual void showRunResults(const QString& checkDatabase) = 0;
};
