#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

// A hyperlink label as the shell writes it: caption, link target and text colour.
class LinkLabel {
public:
    virtual ~LinkLabel() = default;

    virtual void setCaption(const QString& caption) = 0;
    // An empty target makes the label a plain text that opens nothing.
    virtual void setTarget(const QUrl& target) = 0;
    // A Windows colour value, 0x00BBGGRR: 255 is red, 0 black.
    virtual void setColour(quint32 colour) = 0;
};
