#pragma once

#include <QRect>
#include <QString>

#include <optional>

class ProgramFolder;
class QWidget;

// What the reviewer set in the report browser and finds again on the next load or start: the
// widths of the columns they dragged and the browser window's place and size. Kept in the
// section [报表浏览器] of data/设置.ini (GBK, through IniFile): a column's width under the key
// "<tab caption>.<column letter>" ("综合单价检查.A=260"), the window under "窗口" as
// "x,y,width,height" of its normal geometry, with ",最大化" when it was maximised.
class ReportViewSettings {
public:
    ReportViewSettings() = default; // remembers nothing
    explicit ReportViewSettings(QString iniPath);
    // The settings file of the program folder; nothing is remembered without a folder.
    static ReportViewSettings of(const ProgramFolder& folder);

    static const QString Section;
    static const QString WindowKey;

    bool remembers() const { return !m_iniPath.isEmpty(); }

    // The width remembered for grid column c (1..18) of the tab; 0 when none.
    int columnWidth(const QString& caption, int c) const;
    // False when the file cannot be written.
    bool setColumnWidth(const QString& caption, int c, int width) const;

    // Puts the window where it was last closed, when that place is remembered and still on a
    // screen; false (the window left as it is) otherwise.
    bool restoreGeometry(QWidget& window) const;
    bool saveGeometry(const QWidget& window) const;

    static QString columnKey(const QString& caption, int c);

private:
    QString m_iniPath;
};
