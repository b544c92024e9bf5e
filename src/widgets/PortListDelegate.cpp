/*
 * Builds the text of a port row and has the delegate draw it in place of the item text, taking the
 * description from kPortDescriptionRole; for example "COM3  —  USB serial".
 */
#include "PortListDelegate.h"

namespace tracelet {

QString PortListEntryText(const QString& name, const QString& description) {
    return description.isEmpty() ? name : QStringLiteral("%1  \u2014  %2").arg(name, description);
}

void PortListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = PortListEntryText(option->text, index.data(kPortDescriptionRole).toString());
}

}  // namespace tracelet
