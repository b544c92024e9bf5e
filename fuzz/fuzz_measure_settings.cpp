// tracelet.ini reader over arbitrary bytes: it must never crash, whatever it reads must be a
// setting the program can use (valid scalings, a positive period, a trigger within its ranges),
// and what it read must write back as a file that reads the same.
#include "files/MeasureSettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool Usable(const tracelet::MeasureSettings& settings) {
    for (const tracelet::ChannelScaling& scaling : settings.Scalings) {
        if (!scaling.IsValid()) {
            return false;
        }
    }
    if (settings.UserPeriodSeconds &&
        !(std::isfinite(*settings.UserPeriodSeconds) && *settings.UserPeriodSeconds > 0)) {
        return false;
    }
    const tracelet::TriggerSettings& trigger = settings.Trigger;
    return trigger.Channel >= 0 && trigger.Channel < static_cast<int>(tracelet::kChannelCount) &&
           std::isfinite(trigger.Level) && std::isfinite(trigger.Hysteresis) &&
           trigger.Hysteresis >= 0 && trigger.PrePercent >= 0 && trigger.PrePercent <= 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    // QSettings keeps files it has read by name; a fresh name each time reads these very bytes.
    static std::uint64_t run = 0;
    ++run;
    const QString input = folder.filePath(QStringLiteral("in-%1.ini").arg(run));
    const QString output = folder.filePath(QStringLiteral("out-%1.ini").arg(run));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size)) {
            std::abort();
        }
    }
    const tracelet::MeasureSettings read = tracelet::LoadMeasureSettings(input);
    if (!Usable(read)) {
        std::abort();
    }
    if (!tracelet::SaveMeasureSettings(output, read) ||
        !(tracelet::LoadMeasureSettings(output) == read)) {
        std::abort();
    }
    QFile::remove(input);
    QFile::remove(output);
    return 0;
}
