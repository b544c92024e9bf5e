#pragma once

#include <QByteArray>
#include <QStringView>

class QSettings;

namespace tracelet {

enum class TriggerEdge { Rising, Falling, Either };

// Auto shows events and scrolls as usual while none come; Normal only shows events; Single shows
// the first event after Arm and then holds it.
enum class TriggerMode { Auto, Normal, Single };

// Where the trigger acts: on the frames the PC receives, or in the target's recorder.
enum class TriggerOrigin { Pc, TargetRecorder };

// The target recorder's own choices in the trigger bar; the trigger itself is shared.
struct RecorderSettings {
    int Samples = 1000;   // 1..65535
    int Divider = 1;      // 1..65535
    bool Normal = false;  // arm again after each burst (else Single)

    bool operator==(const RecorderSettings&) const = default;
};

// What the user sets in the trigger bar. Level and Hysteresis are in the source channel's
// engineering units (the raw value for an unscaled channel).
struct TriggerSettings {
    int Channel = 0;  // CH1..CH4 at 0..3, then the derived channels D1..D4
    TriggerEdge Edge = TriggerEdge::Rising;
    double Level = 0.0;
    double Hysteresis = 0.0;   // >= 0
    double PrePercent = 50.0;  // share of the screen width shown before the event, 0..100
    TriggerMode Mode = TriggerMode::Auto;
    TriggerOrigin Origin = TriggerOrigin::Pc;
    RecorderSettings Recorder;

    bool operator==(const TriggerSettings&) const = default;
};

// Kept in tracelet.ini's group [Trigger], written only once the trigger was set up so the plain
// program's file stays as it was. Each entry reads on its own: a bad one keeps its default, the
// others still count.
bool IsTriggerSettingsGroup(QStringView group);
QByteArray TriggerSettingsIni(const TriggerSettings& trigger);
TriggerSettings ReadTriggerSettings(const QSettings& ini);

}  // namespace tracelet
