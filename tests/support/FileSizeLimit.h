#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tracelet::testing {

// Lowers this process's file-size limit for its lifetime, so the kernel itself cuts writes short
// past `bytes` (then fails them with EFBIG), as a full disk does. SIGXFSZ is ignored meanwhile, so
// the writer sees the short write instead of being killed. Child processes started meanwhile
// inherit both.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace tracelet::testing
