/*
 * Runs one target command on the session's own event loop. A link failure or the run stopping both
 * end the session, and the first status given to Finish is the one Exec returns.
 */
#include "TargetSession.h"

#include "Commands.h"

namespace tracelet::cli {

TargetSession::TargetSession(const PortSettings& port, LinkMode mode,
                             const ChannelConfigs& channels, StderrDialogs& dialogs)
    : settings_(port), mode_(mode), configs_(channels), dialogs_(dialogs) {
    run_.SetScreenWidth(0);
    run_.SetTargetLink(&link_);
    QObject::connect(&link_, &TargetLink::Failed, &loop_,
                     [this](const QString& message) { Fail(message); });
    QObject::connect(&run_, &AcquisitionRun::RunningChanged, &loop_, [this](bool running) {
        if (!running) {
            Finish(kExitFailed);  // the device went away; the run said so
        }
    });
}

int TargetSession::Exec(const std::function<void(const TargetInfo&)>& described) {
    QObject::connect(&link_, &TargetLink::Described, &loop_, described);
    std::array<bool, kChannelCount> ticked{};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        ticked[c] = configs_[c].Enabled != 0;
    }
    // Starts with the channels that --addr enabled. If the run cannot start, Exec returns at once.
    if (!run_.Start(ticked, [] { return true; })) {
        return kExitFailed;
    }
    // Finish may already have run during Start, and then the loop is not entered.
    if (!status_) {
        loop_.exec();
    }
    if (run_.IsRunning()) {
        run_.Stop();  // aborts a recording still under way
    }
    return *status_;
}

void TargetSession::Finish(int status) {
    if (!status_) {
        status_ = status;
    }
    loop_.quit();
}

void TargetSession::Fail(const QString& message) {
    if (!status_) {
        dialogs_.ShowMessage(message);
    }
    Finish(kExitFailed);
}

}  // namespace tracelet::cli
