/*
 * Reads and writes the report browser's remembered column widths and window place in one INI file,
 * opening the file afresh through IniFile on every call instead of holding it open. Every method
 * first checks remembers(), so an object built without a path, or from a folder whose root is
 * empty, reads 0 or false and writes nothing. Column widths are keyed by tab caption and column
 * letter; the window value is four comma-separated integers with an optional maximised marker, and
 * it is parsed back strictly.
 */
#include "reportviewsettings.h"

#include "inifile.h"
#include "programfolder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

const QString ReportViewSettings::Section = QStringLiteral("报表浏览器");
const QString ReportViewSettings::WindowKey = QStringLiteral("窗口");

namespace {

const QString Maximised = QStringLiteral("最大化");

// Narrower than this a remembered width is not taken: the column would vanish.
constexpr int NarrowestColumn = 8;

} // namespace

ReportViewSettings::ReportViewSettings(QString iniPath) : m_iniPath(std::move(iniPath)) {}

ReportViewSettings ReportViewSettings::of(const ProgramFolder& folder) {
    return folder.root().isEmpty() ? ReportViewSettings()
                                   : ReportViewSettings(folder.settingsFile());
}

// c is 1-based: c = 1 gives 'A' and c = 18 gives 'R', so column 1 of the tab "综合单价检查" becomes the
// key "综合单价检查.A".
QString ReportViewSettings::columnKey(const QString& caption, int c) {
    return caption + u'.' + QChar(char16_t(u'A' + c - 1));
}

int ReportViewSettings::columnWidth(const QString& caption, int c) const {
    if (!remembers())
        return 0;
    bool ok = false;
    const int width = IniFile(m_iniPath).value(Section, columnKey(caption, c)).toInt(&ok);
    // A missing key or text that is not a number leaves ok false, and a stored 5 is below
    // NarrowestColumn; either way the result is 0, which callers read as no remembered width.
    return ok && width >= NarrowestColumn ? width : 0;
}

bool ReportViewSettings::setColumnWidth(const QString& caption, int c, int width) const {
    if (!remembers())
        return false;
    IniFile ini(m_iniPath);
    // The width is stored as given; a width under NarrowestColumn is written but is ignored when
    // read back.
    return ini.setValue(Section, columnKey(caption, c), QString::number(width));
}

bool ReportViewSettings::restoreGeometry(QWidget& window) const {
    if (!remembers())
        return false;
    const QStringList parts =
        IniFile(m_iniPath).value(Section, WindowKey).split(u',', Qt::SkipEmptyParts);
    // Empty fields are dropped before counting, so a value with fewer than four non-empty fields
    // gives no place.
    if (parts.size() < 4)
        return false;
    int numbers[4];
    // Each of the first four fields must parse as an integer, or the whole value is refused; a
    // fifth field is only compared with the maximised marker below.
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        numbers[k] = parts[k].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    const QRect place(numbers[0], numbers[1], numbers[2], numbers[3]);
    // A place under 100 pixels wide or high is refused.
    if (place.width() < 100 || place.height() < 100)
        return false;
    // A place on no screen (a monitor unplugged since) is not taken.
    bool shown = false;
    // Any overlap with the available area of any screen is enough; the place need not fit wholly
    // on one screen.
    for (const QScreen* screen : QGuiApplication::screens())
        shown = shown || screen->availableGeometry().intersects(place);
    if (!shown)
        return false;
    // The normal geometry is set before maximising, so un-maximising returns the window to the
    // saved place.
    window.setGeometry(place);
    if (parts.size() > 4 && parts[4].trimmed() == Maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

bool ReportViewSettings::saveGeometry(const QWidget& window) const {
    if (!remembers())
        return false;
    // A maximised window saves its normal geometry, not the full-screen one: at 100,50 and
    // 1200x800 before maximising, the value is "100,50,1200,800,最大化".
    const QRect place = window.isMaximized() ? window.normalGeometry() : window.geometry();
    QString text = QStringLiteral("%1,%2,%3,%4")
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height());
    if (window.isMaximized())
        text += u',' + Maximised;
    IniFile ini(m_iniPath);
    return ini.setValue(Section, WindowKey, text);
}
