#pragma once

#include "DerivedChannel.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class QSettings;

namespace tracelet {

class IniRefusals;

// The derived channels kept in tracelet.ini's group [Derived], written only once one differs
// from its default so the plain program's file stays as it was. Keys per channel: D1Kind (Off,
// WordPair, Expression), D1Pair (1..3: CH1+CH2 .. CH3+CH4), D1Type (int32, uint32, float32),
// D1Order (LowWordFirst, HighWordFirst), D1Expression, D1Title, D1Unit, D1Colour (#RRGGBB).
bool IsDerivedSettingsGroup(QStringView group);
QByteArray DerivedSettingsIni(const DerivedChannels& channels);
// A channel with an entry that does not read (an unknown kind, a pair out of range, an
// expression that does not compile) is off, with a line naming shownPath; the others still load.
DerivedChannels ReadDerivedSettings(const QSettings& ini, const QString& shownPath,
                                    const IniRefusals& refusals);

}  // namespace tracelet
