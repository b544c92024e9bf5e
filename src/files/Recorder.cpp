/*
 * Writes live trace points into a save stream while acquisition runs. Start opens the stream, and
 * each run start attaches a row writer as a point listener that a timer flushes. A run's end,
 * Stop, a new Start or destruction then flushes, detaches and commits. A failed flush keeps the
 * rows written so far apart from the target and reports; a failed commit reports too.
 */
#include "Recorder.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelTraces.h"
#include "common/UserDialogs.h"
#include "files/NativePath.h"

#include <filesystem>

namespace tracelet {

Recorder::Recorder(Parts parts) : parts_(std::move(parts)) {
    connect(&parts_.run, &AcquisitionRun::RunningChanged, this, &Recorder::RunningChanged);
    connect(&flushTimer_, &QTimer::timeout, this, &Recorder::Flush);
    // A burst number reaches the rows only while a row writer exists.
    connect(&parts_.run, &AcquisitionRun::BurstBegins, this, [this](std::uint32_t number) {
        if (csv_) {
            csv_->SetBurst(number);
        }
    });
}

Recorder::~Recorder() {
    // Whoever listens may be gone already.
    blockSignals(true);
    Finish();
}

void Recorder::Start(const QString& path) {
    // Any recording already open is finished first, so only one stream is ever open.
    Finish();
    auto stream = std::make_unique<SaveStream>(NativePath(path), path);
    if (const SaveResult opened = stream->Open(); !opened) {
        parts_.dialogs.ShowMessage(opened.ErrorText);
        return;
    }
    path_ = path;
    stream_ = std::move(stream);
    // If the commit fails later, the rows already written are kept, and Finish reports their place
    // through Rescued.
    stream_->RescueOnFailedCommit();
    if (parts_.run.IsRunning()) {
        BeginRows();
    }
    emit Changed();
}

void Recorder::Stop() {
    Finish();
    emit Changed();
}

qint64 Recorder::BytesWritten() const {
    if (!stream_) {
        return 0;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(stream_->TemporaryPath(), error);
    return error ? 0 : static_cast<qint64>(size);
}

double Recorder::Seconds() const {
    // Zero when no rows are running, because StopRows invalidates the clock.
    return clock_.isValid() ? static_cast<double>(clock_.elapsed()) / 1000.0 : 0.0;
}

void Recorder::RunningChanged(bool running) {
    if (!stream_) {
        return;
    }
    if (running) {
        BeginRows();
        emit Changed();
    } else if (csv_) {
        // With no rows begun, a run's end leaves the stream open for the next run.
        Stop();
    }
}

void Recorder::BeginRows() {
    // A run that speaks to the target's recorder numbers the bursts in a last column.
    csv_.emplace(stream_->Writer(), parts_.describe(), parts_.run.UsesTargetLink());
    // The listener is the optional's own object; StopRows removes it before the optional is reset.
    parts_.traces.AddPointListener(&*csv_);
    clock_.start();
    flushTimer_.start(kFlushMilliseconds);
}

void Recorder::Flush() {
    if (!csv_->Flush()) {
        Fail();
        return;
    }
    emit Changed();
}

void Recorder::Fail() {
    StopRows();
    const SaveResult failure = stream_->WriteFailure();
    // The rows written so far cannot be had again: they are kept apart from the target.
    const std::filesystem::path rescued = stream_->Rescue().value_or(std::filesystem::path());
    stream_.reset();
    emit Changed();
    ReportFailure(failure.ErrorText, rescued);
}

void Recorder::ReportFailure(const QString& error, const std::filesystem::path& rescued) {
    QString text = error + QStringLiteral("\nThe recording has stopped; ");
    text += rescued.empty()
                ? QStringLiteral("its rows are lost.")
                : QStringLiteral("the rows written so far are in %1.").arg(ShownPath(rescued));
    parts_.dialogs.ShowMessage(text);
}

void Recorder::StopRows() {
    parts_.traces.RemovePointListener(&*csv_);
    flushTimer_.stop();
    clock_.invalidate();
    csv_.reset();
}

void Recorder::Finish() {
    if (!stream_) {
        return;
    }
    // A last flush before the commit; if it fails, the rows are rescued instead of committed.
    if (csv_ && !csv_->Flush()) {
        Fail();
        return;
    }
    const bool began = csv_.has_value();
    StopRows();
    // Moved out first, so stream_ is already empty by the time a failure is reported.
    const std::unique_ptr<SaveStream> stream = std::move(stream_);
    // Asked for, but no run came: the previous file at the path stays as it was.
    if (!began) {
        return;
    }
    if (const SaveResult saved = stream->Commit(); !saved) {
        ReportFailure(saved.ErrorText, stream->Rescued());
    }
}

}  // namespace tracelet
