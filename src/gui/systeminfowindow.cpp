/*
 * Shows a fixed-size dialog holding a read-only text of facts formatted by SystemReport::text,
 * with one button that copies that text to the clipboard and one that closes the dialog. open
 * gathers SystemReport's facts and appends windowFacts. windowFacts finds other windows by object
 * name among the top-level widgets to report the display platform and the fonts actually in use.
 * The dialog is shown application-modal without waiting and deletes itself when closed.
 */
#include "systeminfowindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The open top-level window named name, or null.
QWidget* openWindow(const QString& name) {
    // topLevelWidgets also lists hidden top-level widgets, so a window that exists but is not
    // shown still matches; the first one with the name is taken.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name)
            return top;
    return nullptr;
}

// The widget named child inside the open window named window, or null.
QWidget* openControl(const QString& window, const QString& child) {
    QWidget* top = openWindow(window);
    // findChild searches all descendants, not only direct children.
    return top ? top->findChild<QWidget*>(child) : nullptr;
}

// "Noto Sans Mono CJK SC 12px（实际：Noto Sans Mono CJK SC）": the font asked for and the
// one the system found for it.
QString fontText(const QFont& font) {
    // A font set in points has pixelSize -1, so its point size is shown instead, for example
    // "10pt".
    const QString size = font.pixelSize() > 0 ? QStringLiteral("%1px").arg(font.pixelSize())
                                              : QStringLiteral("%1pt").arg(font.pointSizeF());
    // QFontInfo reports the family the system actually matched, which differs from the requested
    // one when that family is not installed.
    return font.family() + u' ' + size + QStringLiteral("（实际：") + QFontInfo(font).family() +
           QStringLiteral("）");
}

} // namespace

QList<SystemFact> SystemInfoWindow::windowFacts() {
    QList<SystemFact> facts{{QStringLiteral("显示平台"), QApplication::platformName()}};
    const QWidget* textBox = openControl(QStringLiteral("主窗口"), QStringLiteral("编辑框1"));
    facts.append({QStringLiteral("文本框字体"),
                  textBox ? fontText(textBox->font()) : QStringLiteral("主窗口未打开")});
    // The report grids are drawn in the browser's caption font, the main window's font.
    const QWidget* grid = openControl(QStringLiteral("报表浏览器"), QStringLiteral("高级表格1"));
    // When the browser or its grid is not open, the main window's font is reported instead.
    if (!grid)
        grid = openWindow(QStringLiteral("主窗口"));
    facts.append(
        {QStringLiteral("报表字体"), grid ? fontText(grid->font()) : QStringLiteral("窗口未打开")});
    return facts;
}

SystemInfoWindow::SystemInfoWindow(const QList<SystemFact>& facts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("系统信息窗口"));
    setWindowTitle(QStringLiteral("系统信息"));
    QFont captions(QStringLiteral("Noto Sans CJK SC"));
    captions.setPixelSize(12);
    setFont(captions);
    // The children below are placed at absolute positions that fit this fixed 560x440 size.
    setFixedSize(560, 440);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("系统信息文本"));
    m_text->setGeometry(16, 16, 528, 368);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setPlainText(SystemReport::text(facts));

    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("复制按钮"));
    copy->setGeometry(344, 398, 96, 26);
    // With auto-default off, Enter goes to 关闭, the default button, which accepts the dialog.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &SystemInfoWindow::copyText);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("关闭按钮"));
    close->setGeometry(448, 398, 96, 26);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

SystemInfoWindow* SystemInfoWindow::open(const QString& programCaption, const ProgramFolder& folder,
                                         QWidget* parent) {
    QList<SystemFact> facts = SystemReport::gather(folder, programCaption);
    facts.append(windowFacts());
    auto* window = new SystemInfoWindow(facts, parent);
    // The returned pointer is valid only until the window is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike exec(), show() returns at once while the modality still blocks input to the program's
    // other windows.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

QString SystemInfoWindow::text() const {
    return m_text->toPlainText();
}

void SystemInfoWindow::copyText() {
    QApplication::clipboard()->setText(text());
}
