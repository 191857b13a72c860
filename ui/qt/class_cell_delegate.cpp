// The roster's Class cell as a drop-down of the lesson's classes.
#include "ui/qt/class_cell_delegate.h"

#include <QComboBox>

namespace torvex {

ClassCellDelegate::ClassCellDelegate(std::function<QStringList()> names, QObject* parent)
    : QStyledItemDelegate(parent), names_(std::move(names)) {}

QWidget* ClassCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->setObjectName("cboRosterClass");
    box->addItems(names_());
    // A pick is the edit: it is taken at once rather than when the cell loses focus.
    connect(box, &QComboBox::activated, this, [this, box] {
        emit const_cast<ClassCellDelegate*>(this)->commitData(box);
        emit const_cast<ClassCellDelegate*>(this)->closeEditor(box);
    });
    return box;
}

void ClassCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    const QString now = index.data(Qt::EditRole).toString();
    int at = box->findText(now);
    // A class the lesson no longer has stays shown as it is until another is picked; the check says why.
    if (at < 0 && !now.isEmpty()) {
        box->insertItem(0, now);
        at = 0;
    }
    box->setCurrentIndex(at);
}

void ClassCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto* box = static_cast<QComboBox*>(editor);
    if (box->currentIndex() >= 0 && box->currentText() != index.data(Qt::EditRole).toString())
        model->setData(index, box->currentText(), Qt::EditRole);
}

}  // namespace torvex
