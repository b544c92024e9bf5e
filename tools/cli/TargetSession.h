#pragma once

#include "StderrDialogs.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/TargetLink.h"
#include "serial/SerialPort.h"

#include <QEventLoop>

#include <functional>
#include <optional>

namespace tracelet::cli {

// A run with the extension in use, on the caller's event loop: RUN sends the address frame and
// HELLO; the command's request follows once the target described itself, and Finish ends it.
// The command-line tool and the Python module both speak to the target through it.
class TargetSession {
  public:
    TargetSession(const PortSettings& port, LinkMode mode, const ChannelConfigs& channels,
                  StderrDialogs& dialogs);

    TargetLink& Link() { return link_; }
    QEventLoop& Loop() { return loop_; }

    // The exit status once Finish was called.
    int Exec(const std::function<void(const TargetInfo&)>& described);

    void Finish(int status);
    // Shows the message unless the session already finished, then finishes it as failed.
    void Fail(const QString& message);

  private:
    PortSettings settings_;
    LinkMode mode_;
    ChannelConfigs configs_;
    StderrDialogs& dialogs_;
    ChannelTraces traces_;
    SerialPort port_{settings_, dialogs_};
    AcquisitionRun run_{traces_, configs_, port_, mode_, dialogs_};
    TargetLink link_{port_, mode_};
    QEventLoop loop_;
    std::optional<int> status_;
};

}  // namespace tracelet::cli
