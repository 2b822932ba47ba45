#include "bidpathdialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

BidPathDialog::BidPathDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    setObjectName(QStringLiteral("文件夹浏览"));
    // The platform dialogs cannot return a file in folder mode; the dialog of the toolkit can.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, false);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({QStringLiteral("Veredo文件 (*.bsj *.bsl)"), QStringLiteral("所有文件 (*)")});
    setViewMode(QFileDialog::Detail);
    // One provider for the whole process: the dialog's model and its file-information thread
    // may still ask it while the dialog's base class is being destroyed.
    static TypeNames typeNames;
    setIconProvider(&typeNames);
    resize(780, 440);
    setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    setLabelText(QFileDialog::FileName, QStringLiteral("文件夹或文件："));
    setLabelText(QFileDialog::FileType, QStringLiteral("显示："));
    setLabelText(QFileDialog::Accept, QStringLiteral("选择"));
    setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // In folder mode the toolkit disables the answer button unless an existing folder is
    // chosen. A picked file and a typed path are answers too (the run explains what is wrong
    // with a path that does not exist), so the button is kept enabled.
    if (QPushButton* button = acceptButton()) {
        button->installEventFilter(this);
        button->setEnabled(true);
    }
    // Columns wide enough for a bid's name, its size and the date it was written.
    if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        view->header()->setStretchLastSection(false);
        view->setColumnWidth(0, 300);
        view->setColumnWidth(1, 80);
        view->setColumnWidth(2, 80);
        view->setColumnWidth(3, 170);
    }
}

QString BidPathDialog::TypeNames::type(const QFileInfo& info) const {
    if (info.isDir())
        return QStringLiteral("文件夹");
    const QString suffix = info.suffix().toLower();
    if (suffix == u"bsj")
        return QStringLiteral("投标文件");
    if (suffix == u"bsl")
        return QStringLiteral("工程量清单");
    return suffix.isEmpty() ? QStringLiteral("文件") : info.suffix() + QStringLiteral(" 文件");
}

QPushButton* BidPathDialog::acceptButton() const {
    const auto* box = findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

bool BidPathDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && !button->isEnabled())
            QMetaObject::invokeMethod(
                button, [button] { button->setEnabled(true); }, Qt::QueuedConnection);
    }
    return QFileDialog::eventFilter(watched, event);
}

void BidPathDialog::accept() {
    const QStringList picked = selectedFiles();
    const QString first = picked.isEmpty() ? QString() : picked.first();
    const QFileInfo info(first);
    // A file is an answer as well; anything else (a folder, a path that does not exist) goes
    // back to the caller, which explains what is wrong with it.
    if (!first.isEmpty() && info.exists() && !info.isDir()) {
        m_path = first;
        QDialog::accept();
        return;
    }
    m_path = first;
    if (info.isDir())
        QFileDialog::accept();
    else
        QDialog::accept();
}
