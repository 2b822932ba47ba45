#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The modal window in which the user ticks the BidFiles of a run: one check box per file, built
// from the template box 选择框1. The window is designed for one file and a name of 45 GBK
// bytes; it grows by 8 pixels per byte of the longest name beyond that and by 20 pixels per
// further file, equally upwards and downwards, and by as much as the style's frame line under the
// group box's title lies below the designed list top. A list taller than the screen scrolls.
// The folder the files come from is named left of the buttons.
// Under the list, "招标控制价（参照文件）" names the reference of the run: 无 or one of the files
// (the proposed one chosen when it opens); the window is ReferenceRowHeight pixels taller for it.
// 确定 accepts the ticks; 取消 and the title-bar close box cancel.
class FileChooser : public QDialog {
    Q_OBJECT
public:
    FileChooser(const QString& caption, const QStringList& files, const QList<bool>& ticks,
                QWidget* parent = nullptr, const QString& proposedReference = QString());

    QList<bool> ticks() const;
    // The file chosen as the reference, or an empty text for 无.
    QString reference() const;
    QComboBox* referenceBox() const { return m_reference; }
    const QList<QCheckBox*>& boxes() const { return m_boxes; }
    // The box that ticks or clears every file (partly ticked while only some files are).
    QCheckBox* selectAllBox() const { return m_selectAll; }
    // The folder the files are listed from (native separators), shown left of the buttons.
    const QString& folder() const { return m_folder; }
    QLabel* folderLabel() const { return m_folderLabel; }

    static constexpr int DesignedWidth = 380;
    static constexpr int DesignedHeight = 146;
    static constexpr int DesignedLeft = 50;
    static constexpr int DesignedTop = 50;
    static constexpr int TemplateBytes = 45;
    static constexpr int PixelsPerByte = 8;
    static constexpr int PixelsPerFile = 20;
    static constexpr int ReferenceRowHeight = 30;

private:
    void showSelectAll();

    QCheckBox* m_selectAll = nullptr;
    QLabel* m_folderLabel = nullptr;
    QString m_folder;
    QGroupBox* m_group;
    QScrollArea* m_list;
    QList<QCheckBox*> m_boxes;
    QComboBox* m_reference = nullptr;
    QStringList m_files;
};
