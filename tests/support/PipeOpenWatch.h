#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

namespace tracelet::testing {

// Makes a named pipe and watches for the test's thread getting stuck opening it: opening a pipe
// for writing waits until a reader comes, for reading until a writer comes. Past the limit the
// watch opens both ends itself, which releases either open (a reader then meets the end of the
// data at once), so a program that waits fails its test instead of hanging the suite. SIGPIPE is
// ignored meanwhile, so a write into the pipe after the watch has left cannot end the test binary.
class PipeOpenWatch {
  public:
    explicit PipeOpenWatch(std::string path, std::chrono::seconds limit = std::chrono::seconds(10))
        : path_(std::move(path)), made_(::mkfifo(path_.c_str(), 0600) == 0) {
        previousHandler_ = std::signal(SIGPIPE, SIG_IGN);
        watcher_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
                // Opens now that there is a reader; closed at once, so a reader sees the end.
                const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    ::close(writer);
                }
            }
        });
    }
    ~PipeOpenWatch() {
        Finish();
        std::signal(SIGPIPE, previousHandler_);
    }
    PipeOpenWatch(const PipeOpenWatch&) = delete;
    PipeOpenWatch& operator=(const PipeOpenWatch&) = delete;

    bool Made() const { return made_; }

    // Ends the watch: true when nothing had to be released, the test's thread never waited.
    bool Finish() {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        if (watcher_.joinable()) {
            watcher_.join();
        }
        const bool released = reader_ >= 0;
        if (released) {
            ::close(reader_);
            reader_ = -1;
            released_ = true;
        }
        return !released_;
    }

  private:
    std::string path_;
    bool made_;
    void (*previousHandler_)(int) = nullptr;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    int reader_ = -1;
    bool released_ = false;
    std::thread watcher_;
};

}  // namespace tracelet::testing
