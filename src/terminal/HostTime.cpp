/*
 * Formats the time with 24-hour hours and three-digit milliseconds.
 */
#include "HostTime.h"

namespace tracelet {

QString HostTimeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

}  // namespace tracelet
