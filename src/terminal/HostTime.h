#pragma once

#include <QString>
#include <QTime>

namespace tracelet {

// The host's clock to the millisecond, "hh:mm:ss.zzz", for marking received and sent blocks.
QString HostTimeText(const QTime& time);

}  // namespace tracelet
