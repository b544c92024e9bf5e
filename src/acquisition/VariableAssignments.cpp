/*
 * Writes the [Variables] group as INI text and reads it back through IniGroup; channel keys count
 * from 1, so channel 0 is "Channel1".
 */
#include "VariableAssignments.h"

#include "common/IniText.h"

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("Variables");

QString ChannelKey(std::size_t channel) {
    return QStringLiteral("Channel%1").arg(channel + 1);
}

}  // namespace

bool IsVariableAssignmentsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray VariableAssignmentsIni(const VariableAssignments& variables) {
    // An untouched default set yields no text, so a file whose Variables view was never used gains
    // no group.
    if (variables == VariableAssignments{}) {
        return {};
    }
    // The leading newline parts this group from the text before it; the ELF path is always
    // written, a channel only when it follows a name.
    QByteArray text = '\n' + IniGroupHeader(kGroup) + "Elf=" + IniQuoted(variables.ElfPath) + '\n';
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        if (!variables.ChannelNames[c].isEmpty()) {
            text += ChannelKey(c).toLatin1() + '=' + IniQuoted(variables.ChannelNames[c]) + '\n';
        }
    }
    return text;
}

VariableAssignments ReadVariableAssignments(const QSettings& ini) {
    const IniGroup group(ini, kGroup);
    VariableAssignments variables;
    variables.ElfPath = group.Text(u"Elf");
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        variables.ChannelNames[c] = group.Text(ChannelKey(c));
    }
    return variables;
}

}  // namespace tracelet
