#pragma once

#include <QStringList>

class QComboBox;

namespace tracelet {

// A drop-down list of fixed entries with its object name and a hint for the tooltip.
QComboBox* NewComboBox(const QString& name, const QStringList& entries, const QString& hint);

}  // namespace tracelet
