#pragma once

#include "pathchooser.h"

#include <QString>

// Asks for the folder or BidFile of a check run with the folder browser, which opens in the
// folder of the last run (remembered in the settings file; the fallback folder the first
// time) and remembers the folder of every path it answers with.
class DialogPathChooser : public PathChooser {
public:
    DialogPathChooser(QString settingsFile, QString fallbackFolder)
        : m_settingsFile(std::move(settingsFile)), m_fallbackFolder(std::move(fallbackFolder)) {}

    QString choose(QWidget* parent, const QString& title) override;

private:
    QString m_settingsFile;
    QString m_fallbackFolder;
};
