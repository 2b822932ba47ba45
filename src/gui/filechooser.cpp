#include "filechooser.h"

#include "gbk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Room left on the screen for the window's frame and title bar.
constexpr int FrameAllowance = 40;
// Distance of the list from the group box's frame.
constexpr int ListInset = 2;

} // namespace

FileChooser::FileChooser(const QString& caption, const QStringList& files, const QList<bool>& ticks,
                         QWidget* parent, const QString& proposedReference)
    : QDialog(parent), m_group(new QGroupBox(QStringLiteral("请选择要检查的文件："), this)),
      m_list(new QScrollArea(m_group)), m_files(files) {
    setObjectName(QStringLiteral("文件选择窗口"));
    setWindowTitle(caption);
    setModal(true);
    if (parent)
        setFont(parent->font());
    m_group->setObjectName(QStringLiteral("分组框1"));

    qsizetype longest = 0;
    for (const QString& file : files)
        longest = std::max(longest, Gbk::byteLength(fileName(file)));
    const int widen =
        longest > TemplateBytes ? static_cast<int>(longest - TemplateBytes) * PixelsPerByte : 0;
    const int count = static_cast<int>(std::max<qsizetype>(files.size(), 1));
    const int grow = PixelsPerFile * (count - 1);
    // The list begins below the group box's frame line, which the style draws under the title
    // (the designed 16 pixels would put the first box across it); the window is taller by the
    // difference.
    const int listTop = std::max(16, m_group->contentsRect().top() + ListInset);
    const int lower = listTop - 16;
    int width = DesignedWidth + widen;
    int height = DesignedHeight + lower + grow + ReferenceRowHeight;

    // A list taller than the screen keeps the window on the screen and scrolls instead.
    const QScreen* screen = parent ? parent->screen() : this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int tallest =
        std::max(DesignedHeight + lower + ReferenceRowHeight, available.height() - FrameAllowance);
    int scrollbar = 0;
    if (height > tallest) {
        scrollbar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        width += scrollbar;
        height = tallest;
    }
    // The growth for further files the window actually takes.
    const int shown = height - DesignedHeight - lower - ReferenceRowHeight;

    setFixedSize(width, height);
    m_group->setGeometry(24, 8, 328 + widen + scrollbar, 64 + shown + lower);
    // The boxes stand in a list that fills the group box below its frame line; box k sits at
    // listTop + 20 * (k - 1) in the group box.
    m_list->setObjectName(QStringLiteral("文件列表"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidgetResizable(false);
    // Inset by the frame, so the group box's frame stays visible around the list.
    m_list->setGeometry(ListInset, listTop, m_group->width() - 2 * ListInset,
                        m_group->height() - listTop - ListInset);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("文件列表内容"));
    const int boxWidth = 304 + widen;
    for (int k = 0; k < files.size(); ++k) {
        auto* box = new QCheckBox(
            QString::number(k + 1) + QStringLiteral("、") + fileName(files.at(k)), content);
        box->setObjectName(QStringLiteral("选择框") + QString::number(k + 1));
        box->setGeometry(16 - ListInset, PixelsPerFile * k, boxWidth, 16);
        box->setChecked(ticks.value(k, true));
        m_boxes.append(box);
    }
    content->resize(16 - ListInset + boxWidth, PixelsPerFile * (count - 1) + 16);
    content->setAutoFillBackground(false);
    m_list->setWidget(content);
    // The group box's own shading shows through the list.
    m_list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));

    // 全选 on the group box's title line ticks or clears every file; it shows a partial tick
    // while only some files are ticked.
    m_selectAll = new QCheckBox(QStringLiteral("全选"), m_group);
    m_selectAll->setObjectName(QStringLiteral("全选"));
    m_selectAll->setGeometry(m_group->width() - 64, 0, 56, 16);
    m_selectAll->setTristate(true);
    connect(m_selectAll, &QCheckBox::clicked, this, [this] {
        const bool tickAll = std::any_of(m_boxes.cbegin(), m_boxes.cend(),
                                         [](const QCheckBox* box) { return !box->isChecked(); });
        for (QCheckBox* box : std::as_const(m_boxes))
            box->setChecked(tickAll);
        showSelectAll();
    });
    for (QCheckBox* box : std::as_const(m_boxes))
        connect(box, &QCheckBox::toggled, this, &FileChooser::showSelectAll);
    showSelectAll();

    // The reference of the run: 无 or one of the files, the proposed one chosen.
    const int referenceTop = 80 + shown + lower;
    auto* referenceLabel = new QLabel(QStringLiteral("招标控制价（参照文件）"), this);
    referenceLabel->setObjectName(QStringLiteral("标签_参照文件"));
    referenceLabel->setGeometry(24, referenceTop, 140, 22);
    m_reference = new QComboBox(this);
    m_reference->setObjectName(QStringLiteral("参照文件"));
    m_reference->setGeometry(168, referenceTop, 184 + widen, 22);
    m_reference->addItem(QStringLiteral("无"));
    for (const QString& file : files)
        m_reference->addItem(fileName(file));
    m_reference->setCurrentIndex(static_cast<int>(files.indexOf(proposedReference)) + 1);
    referenceLabel->setBuddy(m_reference);

    // The folder the files are listed from, left of the buttons (its start elided when long).
    const int buttonsTop = referenceTop + ReferenceRowHeight;
    m_folder = files.isEmpty() ? QString()
                               : QDir::toNativeSeparators(QFileInfo(files.first()).absolutePath());
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("标签_文件夹"));
    m_folderLabel->setGeometry(24, buttonsTop, 184 + widen, 24);
    const QString folderCaption = QStringLiteral("文件夹：");
    m_folderLabel->setText(folderCaption +
                           m_folderLabel->fontMetrics().elidedText(
                               m_folder, Qt::ElideLeft,
                               m_folderLabel->width() -
                                   m_folderLabel->fontMetrics().horizontalAdvance(folderCaption)));
    m_folderLabel->setToolTip(m_folder);

    auto* confirm = new QPushButton(QStringLiteral("确定"), this);
    confirm->setObjectName(QStringLiteral("按钮_确定"));
    confirm->setGeometry(216, buttonsTop, 56, 24);
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮_取消"));
    cancel->setGeometry(296, buttonsTop, 56, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Grows equally upwards and downwards from its designed place, but never above the screen.
    const int top = DesignedTop - shown / 2;
    move(DesignedLeft, std::max(top, available.top()));
}

void FileChooser::showSelectAll() {
    const auto ticked = std::count_if(m_boxes.cbegin(), m_boxes.cend(),
                                      [](const QCheckBox* box) { return box->isChecked(); });
    m_selectAll->setCheckState(ticked == 0                ? Qt::Unchecked
                               : ticked == m_boxes.size() ? Qt::Checked
                                                          : Qt::PartiallyChecked);
}

QList<bool> FileChooser::ticks() const {
    QList<bool> result;
    for (const QCheckBox* box : m_boxes)
        result.append(box->isChecked());
    return result;
}

QString FileChooser::reference() const {
    const int k = m_reference->currentIndex() - 1;
    return k >= 0 && k < m_files.size() ? m_files.at(k) : QString();
}
