/*
 * Sets SIGXFSZ to be ignored wherever the platform defines it.
 */
#include "FileSizeSignal.h"

#include <csignal>

namespace tracelet {

void TreatFileSizeLimitAsWriteError() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace tracelet
