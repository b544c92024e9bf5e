#pragma once

#include <QStyledItemDelegate>

namespace tracelet {

// Item data role of the "Comm No." list that holds a port's description.
inline constexpr int kPortDescriptionRole = Qt::UserRole + 1;

// What a row of the open port list shows: the port's name, then its description when it has one.
QString PortListEntryText(const QString& name, const QString& description);

// Draws the rows of the "Comm No." list with the description beside the name. The item text stays
// the bare name, so picking a row puts only the name into the box and the settings.
class PortListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace tracelet
