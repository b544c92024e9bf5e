#pragma once

#include "common/SignalPipe.h"

#include <QObject>

#include <filesystem>
#include <string>

namespace tracelet::cli {

// SIGINT, SIGTERM and SIGHUP ask the tool to finish early, with its output written: a capture
// ends as STOP does (StopRequested). Any further signal means "now": the handler
// removes the unfinished output's temporary file and ends the process at once with 128 + the
// signal's number, so that status always means the previous file was kept. Once the output has
// replaced the previous file, the work is done and a further signal ends the process with the
// status it would have had. A signal that was ignored when the tool started (nohup) stays
// ignored. One instance at a time.
class StopSignals : public QObject {
    Q_OBJECT
  public:
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The file that an abort removes.
    void RemoveOnAbort(const std::filesystem::path& path);
    // Called before the file of RemoveOnAbort is renamed over `target`: from the moment `target`
    // is that file, a further signal ends the process with `status`.
    void ExitWithOnceCommitted(const std::filesystem::path& target, int status);

  signals:
    void StopRequested(int signalNumber);

  private:
    std::string abortPath_;
    std::string committedPath_;
    SignalPipe pipe_;
};

// "SIGINT", "SIGTERM", "SIGHUP".
QString SignalName(int signalNumber);

}  // namespace tracelet::cli
