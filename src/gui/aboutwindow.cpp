/*
 * Builds the about dialog as a fixed-size window of absolutely placed controls: the title, the
 * update log read from the program's data folder, the program picture, two link labels whose
 * targets come from the settings file, and the 确定 and 系统信息 buttons. The constructor sets the font
 * and size before building the controls. open() makes a self-deleting, application-modal instance.
 * 系统信息 either starts the system tool through m_tools and passes each of its notices to the
 * prompter, or, when m_tools is null, opens the program's own system information window.
 */
#include "aboutwindow.h"

#include "appstate.h"
#include "hyperlinklabel.h"
#include "makerlinks.h"
#include "programpicture.h"
#include "shippedtext.h"
#include "systeminfotool.h"
#include "systeminfowindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// Gives a widget its object name and a fixed pixel geometry, returning the same pointer so that
// creating, naming and placing fit in one expression; the dialog uses no layout.
template <typename W> W* placed(W* widget, const QString& name, int x, int y, int w, int h) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A link label showing caption (elided to its width) and opening target; hidden without one.
void showLink(QLabel& label, const QString& caption, const QUrl& target) {
    HyperlinkLabel& link = HyperlinkLabel::of(label);
    link.setTarget(target);
    // The caption is elided to the label's contents width as it is now. With an empty target the
    // caption is cleared and the label hidden, leaving its space empty.
    link.setCaption(target.isEmpty() ? QString()
                                     : label.fontMetrics().elidedText(
                                           caption, Qt::ElideRight, label.contentsRect().width()));
    label.setVisible(!target.isEmpty());
}

} // namespace

AboutWindow::AboutWindow(const QString& title, const AppState& state, Prompter& prompter,
                         QWidget* parent)
    : QDialog(parent), m_title(title), m_state(state), m_prompter(prompter),
      m_platformTools(platformSystemTools()), m_tools(m_platformTools.get()) {
    setObjectName(QStringLiteral("关于窗口"));
    setWindowTitle(QStringLiteral("关于窗口"));
    // Captions are laid out for a 12-pixel font, as in the other windows.
    QFont captions(QStringLiteral("Noto Sans CJK SC"));
    captions.setPixelSize(12);
    setFont(captions);
    setFixedSize(452, 336);
    move(50, 50);
    // Built after setFont, so controls that copy font() start from the 12-pixel caption font.
    buildControls(title);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::buildControls(const QString& title) {
    auto* titleLabel = placed(new QLabel(QStringLiteral("应用程序标题"), this),
                              QStringLiteral("标题标签"), 83, 14, 293, 26);
    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setText(title);

    auto* log = placed(new QLabel(QStringLiteral("更新记录："), this), QStringLiteral("描述标签"),
                       83, 48, 349, 152);
    // Plain text, so the log file's contents are shown as written and never read as markup.
    log->setTextFormat(Qt::PlainText);
    log->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    log->setWordWrap(true);
    log->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log->setText(ShippedText::read(m_state.programFolder.dataFile(QStringLiteral("更新记录.dat"))));

    auto* picture = placed(new QLabel(this), QStringLiteral("图片框1"), 16, 20, 48, 48);
    picture->setPixmap(programPicture(48));

    auto* line = placed(new QFrame(this), QStringLiteral("分隔条1"), 16, 227, 426, 2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    const MakerLinks links = MakerLinks::read(m_state.programFolder.settingsFile());
    auto* web = placed(new QLabel(this), QStringLiteral("超级链接框1"), 16, 240, 296, 24);
    web->setForegroundRole(QPalette::Link);
    // The caption shows only the host of the home page, while the link opens the full URL.
    showLink(*web, QStringLiteral("软件主页：") + links.homePage.host(), links.homePage);
    auto* mail = placed(new QLabel(this), QStringLiteral("超级链接框2"), 8, 272, 296, 24);
    mail->setForegroundRole(QPalette::Link);
    showLink(*mail, QStringLiteral("电子邮箱：") + links.mail, links.mailLink());

    auto* ok = placed(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("确定按钮"),
                      335, 236, 96, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* info = placed(new QPushButton(QStringLiteral("系统信息"), this),
                        QStringLiteral("系统信息按钮"), 335, 268, 96, 26);
    // Keeps Enter on 确定 even while 系统信息 has the focus.
    info->setAutoDefault(false);
    connect(info, &QPushButton::clicked, this, &AboutWindow::systemInformation);
}

AboutWindow* AboutWindow::open(const QString& title, const AppState& state, Prompter& prompter,
                               QWidget* parent) {
    auto* window = new AboutWindow(title, state, prompter, parent);
    // The window deletes itself on close, so the returned pointer must not be used after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

void AboutWindow::systemInformation() {
    // m_tools is the platform tools by default, but setSystemTools may replace it with borrowed
    // tools or null.
    if (m_tools) {
        for (const Notice& message : StartSystemInfoTool(*m_tools).messages)
            m_prompter.tell(message.icon, message.title, message.text);
    } else
        SystemInfoWindow::open(m_title, m_state.programFolder, this);
}
