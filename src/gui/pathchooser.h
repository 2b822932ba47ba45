#pragma once

#include <QString>

class QWidget;

// How the main window asks for the folder (or single BidFile) of a check run. The program
// shows a folder browser; tests answer from a script.
class PathChooser {
public:
    virtual ~PathChooser() = default;

    // A folder or file path, or an empty text when the user cancelled.
    virtual QString choose(QWidget* parent, const QString& title) = 0;
};
