#pragma once

#include "LinkProtocol.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

class QSettings;

namespace tracelet {

// The firmware's ELF file the Variables view lists, and the variable each channel follows by
// name through rebuilds (empty: the channel's address was typed).
struct VariableAssignments {
    QString ElfPath;
    std::array<QString, kChannelCount> ChannelNames;

    bool operator==(const VariableAssignments&) const = default;
};

// Kept in tracelet.ini's group [Variables], written only once the Variables view was used so the
// plain program's file stays as it was.
bool IsVariableAssignmentsGroup(QStringView group);
QByteArray VariableAssignmentsIni(const VariableAssignments& variables);
VariableAssignments ReadVariableAssignments(const QSettings& ini);

}  // namespace tracelet
