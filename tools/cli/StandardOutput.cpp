/*
 * Turns a failed write to standard output into a failing exit status, giving the reason on
 * standard error.
 */
#include "StandardOutput.h"

#include "Commands.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tracelet::cli {

int FinishStandardOutput(int status) {
    // Cleared first, so an errno left over from an earlier call is not shown as fflush's reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::ferror(stdout) == 0) {
        return status;
    }
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                      : QStringLiteral("a write failed");
    std::fprintf(stderr, "tracelet-cli: standard output could not be written: %s\n",
                 reason.toLocal8Bit().constData());
    // A status that already reports failure is kept; only success becomes kExitFailed.
    return status == kExitOk ? kExitFailed : status;
}

}  // namespace tracelet::cli
