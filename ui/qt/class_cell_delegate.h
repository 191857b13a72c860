// The roster's Class cell: a drop-down of the lesson's classes as they are when the cell is edited.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace torvex {

class ClassCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // names: the lesson's classes now, asked each time a cell is edited so that the list follows
    // classes added, renamed and removed.
    ClassCellDelegate(std::function<QStringList()> names, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<QStringList()> names_;
};

}  // namespace torvex
