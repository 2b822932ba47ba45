#pragma once

#include "pathchooser.h"

// Asks for the folder or BidFile of a check run with the folder browser.
class DialogPathChooser : public PathChooser {
public:
    QString choose(QWidget* parent, const QString& title) override;
};
