#pragma once

#include "files/CsvExport.h"
#include "files/ExportDescription.h"
#include "files/SaveStream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tracelet {

class AcquisitionRun;
class ChannelTraces;
class UserDialogs;

// Writes every point of a run to a CSV file as it arrives (with the target's recorder, each
// burst's points with its number in a last column), so a run far longer than the ring
// buffer is kept whole. The file is opened when the recording is asked for, so a bad path fails
// at once; the header and the rows start with the run going on then, or else with the next RUN,
// so the file holds whole runs' points from their start whenever possible. The rows reach the disk
// on a timer, so a point costs no write. The run's end or Stop commits the file. A failed write
// stops the recording alone, the run goes on; the previous file at the path stays untouched and
// the rows written so far are kept beside it under a new name ("run.rescued-1.csv", see
// SaveStream::Rescue), which the message gives and File > Open reads.
class Recorder : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        ChannelTraces& traces;
        AcquisitionRun& run;
        UserDialogs& dialogs;
        // Titles, units, scalings and period as the run about to be recorded has them.
        std::function<ExportDescription()> describe;
    };

    static constexpr int kFlushMilliseconds = 500;

    explicit Recorder(Parts parts);
    ~Recorder() override;

    void Start(const QString& path);
    void Stop();

    bool IsRecording() const { return stream_ != nullptr; }
    const QString& Path() const { return path_; }
    // What has reached the file so far.
    qint64 BytesWritten() const;
    // Since the first row, zero while waiting for RUN.
    double Seconds() const;

  signals:
    // Started, stopped, or more written.
    void Changed();

  private:
    void RunningChanged(bool running);
    void BeginRows();
    void Flush();
    void Fail();
    void StopRows();
    void Finish();
    // The message of a recording that failed, with where its rows were kept, if they were.
    void ReportFailure(const QString& error, const std::filesystem::path& rescued);

    Parts parts_;
    QString path_;
    std::unique_ptr<SaveStream> stream_;
    std::optional<CsvWriter> csv_;
    QElapsedTimer clock_;
    QTimer flushTimer_;
};

}  // namespace tracelet
