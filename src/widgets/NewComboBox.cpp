/*
 * Builds an unparented combo box; the caller takes ownership, usually by adding it to a layout.
 */
#include "NewComboBox.h"

#include <QComboBox>

namespace tracelet {

QComboBox* NewComboBox(const QString& name, const QStringList& entries, const QString& hint) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(entries);
    box->setToolTip(hint);
    return box;
}

}  // namespace tracelet
