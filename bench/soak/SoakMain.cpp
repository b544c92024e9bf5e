// tracelet-soak: runs the real main window against the built-in simulated target and reports
// whether every frame arrived and how long the GUI thread was ever kept from its event loop. The
// run is recorded to a CSV file through File > Record..., and the file is read back afterwards.
//
//   tracelet-soak [--seconds S] [--baud N] [--port DEVICE] [--no-record] [--trigger]
//
// Defaults: 60 s, 625000 baud, the built-in DEMO device. --port takes a serial device instead,
// such as the pseudo-terminal of tracelet-target run with a short sample period to keep the line
// full.
//
// --trigger holds the picture on the rising edges of the square wave on CH3 (Normal mode), so
// the view is set on every event as well.
//
// Exits 0 when the frame counter never skipped, no heartbeat gap exceeded 50 ms and the recorded
// file holds every frame of the run, in order.

#include "app/Program.h"
#include "common/RecordingDialogs.h"
#include "serial/PortSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

using tracelet::Program;

constexpr double kBlockBudgetMs = 50.0;
constexpr int kHeartbeatMs = 5;

// CH1 reads the target's frame counter; the other three give the plot real waveforms to draw.
const QString kAddresses[] = {"20000008", "20000000", "20000002", "20000004"};

struct Options {
    int seconds = 60;
    int baud = 625000;
    QString port = tracelet::kDemoDevice;
    bool record = true;
    bool trigger = false;
};

bool ParseOptions(const QStringList& arguments, Options& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Acquires from the simulated target through the main window and measures the longest "
        "time the GUI thread was blocked.");
    parser.addHelpOption();
    const QCommandLineOption seconds("seconds", "Length of the run in seconds (default 60).", "S");
    const QCommandLineOption baud("baud", "Line speed (default 625000).", "N");
    const QCommandLineOption port("port", "Serial device (default DEMO).", "DEVICE");
    const QCommandLineOption noRecord("no-record", "Do not record the run to a CSV file.");
    parser.addOption(seconds);
    parser.addOption(baud);
    const QCommandLineOption trigger("trigger", "Trigger on the rising edges of CH3.");
    parser.addOption(port);
    parser.addOption(noRecord);
    parser.addOption(trigger);
    parser.process(arguments);
    options.record = !parser.isSet(noRecord);
    options.trigger = parser.isSet(trigger);
    if (parser.isSet(port)) {
        options.port = parser.value(port);
    }
    bool ok = true;
    if (parser.isSet(seconds)) {
        options.seconds = parser.value(seconds).toInt(&ok);
        if (!ok || options.seconds <= 0) {
            std::fprintf(stderr, "--seconds needs a positive whole number\n");
            return false;
        }
    }
    if (parser.isSet(baud)) {
        options.baud = parser.value(baud).toInt(&ok);
        if (!ok || options.baud <= 0) {
            std::fprintf(stderr, "--baud needs a positive whole number\n");
            return false;
        }
    }
    return true;
}

template <typename T>
T* Find(Program& program, const QString& name) {
    T* found = program.form1.findChild<T*>(name);
    if (found == nullptr) {
        std::fprintf(stderr, "the main window has no %s\n", qPrintable(name));
    }
    return found;
}

// Frames have no header, so the first few after RUN may be a chance match across a frame boundary
// (the target may be mid-frame when the port is purged); their counter is not checked.
constexpr std::uint64_t kSettlingFrames = 3;

// Counts the values, taken one at a time, that are not the previous one plus one in T (so a
// 16-bit counter wraps from 65535 to 0), after leaving out the first `skipped`.
template <typename T>
class StepGaps {
  public:
    explicit StepGaps(std::uint64_t skipped) : skipped_(skipped) {}

    void Add(T value) {
        if (skipped_ > 0) {
            --skipped_;
            return;
        }
        if (started_ && static_cast<T>(previous_ + 1) != value) {
            ++gaps_;
        }
        started_ = true;
        previous_ = value;
    }
    std::uint64_t Gaps() const { return gaps_; }

  private:
    std::uint64_t skipped_;
    bool started_ = false;
    T previous_{};
    std::uint64_t gaps_ = 0;
};

using CounterGaps = StepGaps<std::uint16_t>;

// Counter gaps among the last `frames` points of CH1: the points the run appended after the
// pre-fill.
std::uint64_t TraceCounterGaps(const tracelet::ChannelTrace& counter, std::uint64_t frames) {
    const std::int32_t count = counter.GetCount();
    const auto held = static_cast<std::int32_t>(std::min<std::uint64_t>(frames, count));
    CounterGaps gaps(kSettlingFrames);
    for (std::int32_t i = count - held; i < count; ++i) {
        gaps.Add(static_cast<std::uint16_t>(counter.Sample(i)));
    }
    return gaps.Gaps();
}

// File > Record... with `path` as the answer to its file dialog. True when the recording is armed
// (Stop Recording became available), so the next RUN is recorded from its first frame.
bool StartRecording(Program& program, tracelet::RecordingDialogs& dialogs, const QString& path) {
    auto* record = Find<QAction>(program, QStringLiteral("Record1"));
    auto* stop = Find<QAction>(program, QStringLiteral("StopRecording1"));
    if (record == nullptr || stop == nullptr) {
        return false;
    }
    dialogs.QueueFileAnswer(path);
    record->trigger();
    return stop->isEnabled();
}

// View > Trigger on, CH3 (the square wave) in Normal mode, as a user picks them.
bool StartTrigger(Program& program) {
    auto* show = Find<QAction>(program, QStringLiteral("Trigger1"));
    auto* source = Find<QComboBox>(program, QStringLiteral("TriggerSource"));
    auto* mode = Find<QComboBox>(program, QStringLiteral("TriggerMode"));
    if (show == nullptr || source == nullptr || mode == nullptr) {
        return false;
    }
    show->trigger();
    for (const auto& [combo, text] : {std::pair{source, "CH3"}, std::pair{mode, "Normal"}}) {
        const int index = combo->findText(QString::fromLatin1(text));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    return show->isChecked();
}

// What a recorded CSV file holds, read row by row.
struct Recording {
    bool opened = false;
    qint64 bytes = 0;
    std::uint64_t rows = 0;
    // Rows whose X is not the previous row's plus one.
    std::uint64_t xGaps = 0;
    std::uint64_t counterGaps = 0;
    // Rows that are cut short or whose X or CH1 is no whole number, and a missing header.
    std::uint64_t malformed = 0;
};

// The `index`-th comma-separated cell of a data row as a whole number; data rows hold no quotes.
template <typename T>
std::optional<T> Cell(QByteArrayView row, qsizetype index) {
    for (; index > 0; --index) {
        const qsizetype comma = row.indexOf(',');
        if (comma < 0) {
            return std::nullopt;
        }
        row = row.sliced(comma + 1);
    }
    const qsizetype comma = row.indexOf(',');
    const QByteArrayView cell = comma < 0 ? row : row.first(comma);
    T value{};
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (error != std::errc() || end != cell.data() + cell.size()) {
        return std::nullopt;
    }
    return value;
}

// Streams through the file rather than loading it: a long run records far more rows than any
// reader that keeps them in memory should hold.
Recording ReadRecording(const QString& path) {
    Recording recording;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return recording;
    }
    recording.opened = true;
    recording.bytes = file.size();
    const QByteArray header = file.readLine();
    if (!header.startsWith("x,") || !header.endsWith('\n')) {
        ++recording.malformed;
        return recording;
    }
    // "x", then "t [s] (... period ...)" when the period is known, then CH1.
    const qsizetype counterColumn = header.startsWith("x,t [s]") ? 2 : 1;
    StepGaps<std::uint64_t> xGaps(0);
    CounterGaps counterGaps(kSettlingFrames);
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++recording.rows;
        const QByteArrayView row = QByteArrayView(line).chopped(line.endsWith('\n') ? 1 : 0);
        const auto x = Cell<std::uint64_t>(row, 0);
        // An unscaled channel holds the signed word itself.
        const auto counter = Cell<std::int32_t>(row, counterColumn);
        if (row.size() == line.size() || !x || !counter) {
            ++recording.malformed;
            continue;
        }
        xGaps.Add(*x);
        counterGaps.Add(static_cast<std::uint16_t>(*counter));
    }
    recording.xGaps = xGaps.Gaps();
    recording.counterGaps = counterGaps.Gaps();
    return recording;
}

// Whether the file is every frame of the run: one row per frame the run decoded, X on by one and
// the counter continuous. The recording was armed before RUN, so its rows start with the run's
// first frame: the pre-fill goes into the traces before the run starts, when the recorder does not
// listen yet, and the soak sets no frame limit, so rows and frames are equal exactly.
bool RecordingComplete(const Recording& recording, std::uint64_t frames) {
    return recording.opened && recording.rows == frames && recording.counterGaps == 0 &&
           recording.xGaps == 0 && recording.malformed == 0;
}

void PrintRecording(const Recording& recording, std::uint64_t frames) {
    if (!recording.opened) {
        std::printf("recorded file: missing\n");
        return;
    }
    std::printf(
        "rows in file: %llu (frames decoded: %llu), file size: %lld bytes, counter gaps in file: "
        "%llu, X gaps in file: %llu, malformed rows: %llu\n",
        static_cast<unsigned long long>(recording.rows), static_cast<unsigned long long>(frames),
        static_cast<long long>(recording.bytes),
        static_cast<unsigned long long>(recording.counterGaps),
        static_cast<unsigned long long>(recording.xGaps),
        static_cast<unsigned long long>(recording.malformed));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Options options;
    if (!ParseOptions(application.arguments(), options)) {
        return 2;
    }
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        std::fprintf(stderr, "no temporary settings folder\n");
        return 2;
    }

    tracelet::RecordingDialogs dialogs;
    int exitCode = 1;
    {
        Program program(settingsFolder.path(), dialogs,
                        settingsFolder.filePath(QStringLiteral("tracelet.ini")));
        program.form1.show();
        // The window's first layout and paint belong to start-up, not to the run.
        QApplication::processEvents();

        program.portSettings.DevicePath = options.port;
        program.portSettings.BaudRate = options.baud;
        bool controlsFound = true;
        for (int channel = 0; channel < 4; ++channel) {
            auto* edit = Find<QLineEdit>(program, QStringLiteral("Edit%1").arg(channel + 1));
            auto* box = Find<QCheckBox>(program, QStringLiteral("CheckBox%1").arg(channel + 1));
            if (edit == nullptr || box == nullptr) {
                controlsFound = false;
                continue;
            }
            edit->setText(kAddresses[channel]);
            // Only ticked channels are sampled and drawn.
            if (!box->isChecked()) {
                box->click();
            }
        }
        auto* run = Find<QAbstractButton>(program, QStringLiteral("Run"));
        auto* stop = Find<QAbstractButton>(program, QStringLiteral("Stop"));
        if (!controlsFound || run == nullptr || stop == nullptr) {
            return 2;
        }
        const QString recordingPath = settingsFolder.filePath(QStringLiteral("soak.csv"));
        if (options.record && !StartRecording(program, dialogs, recordingPath)) {
            std::fprintf(stderr, "File > Record... did not start a recording\n");
            return 2;
        }

        if (options.trigger && !StartTrigger(program)) {
            std::fprintf(stderr, "View > Trigger did not turn the trigger on\n");
            return 2;
        }

        // RUN blocks on purpose: the port settles and the address frame goes out byte by byte
        // without the event loop running, then each trace is pre-filled with one screen of points.
        // It is timed on its own; the heartbeat covers the acquisition that follows.
        QElapsedTimer clock;
        clock.start();
        run->click();
        const double runClickMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;

        double longestGapMs = 0.0;
        QElapsedTimer sinceBeat;
        const auto beat = [&] {
            longestGapMs =
                std::max(longestGapMs, static_cast<double>(sinceBeat.nsecsElapsed()) / 1e6);
            sinceBeat.restart();
        };
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(kHeartbeatMs);
        QObject::connect(&heartbeat, &QTimer::timeout, beat);

        clock.restart();
        double runSeconds = 0.0;
        if (program.run.IsRunning()) {
            sinceBeat.start();
            heartbeat.start();
            QTimer::singleShot(options.seconds * 1000, Qt::PreciseTimer, [&] {
                beat();
                heartbeat.stop();
                runSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
                stop->click();
                QApplication::quit();
            });
            QApplication::exec();
        } else {
            std::fprintf(stderr, "RUN did not start an acquisition\n");
        }

        const std::uint64_t frames = program.run.FramesDecoded();
        const std::uint64_t gaps = TraceCounterGaps(program.traces[0], frames);
        const double rate = runSeconds > 0.0 ? static_cast<double>(frames) / runSeconds : 0.0;
        std::printf(
            "frames received: %llu (%.0f/s), counter gaps: %llu, longest GUI-thread block: "
            "%.1f ms (RUN click itself: %.1f ms, not counted)\n",
            static_cast<unsigned long long>(frames), rate, static_cast<unsigned long long>(gaps),
            longestGapMs, runClickMs);

        bool recorded = true;
        if (options.record) {
            // STOP has committed the file.
            const Recording recording = ReadRecording(recordingPath);
            PrintRecording(recording, frames);
            recorded = RecordingComplete(recording, frames);
        }

        program.form1.close();
        for (const QString& text : dialogs.MessageTexts()) {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        }
        const bool passed = frames > 0 && gaps == 0 && longestGapMs <= kBlockBudgetMs && recorded &&
                            dialogs.Messages().empty();
        exitCode = passed ? 0 : 1;
    }
    return exitCode;
}
