// tracelet-soak: runs the real main window against the built-in simulated target and reports
// whether every frame arrived and how long the GUI thread was ever kept from its event loop.
//
//   tracelet-soak [--seconds S] [--baud N]     (defaults 60 and 625000)
//
// Exits 0 when the frame counter never skipped and no heartbeat gap exceeded 50 ms.

#include "app/Program.h"
#include "common/RecordingDialogs.h"
#include "serial/PortSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

using tracelet::Program;

constexpr double kBlockBudgetMs = 50.0;
constexpr int kHeartbeatMs = 5;

// CH1 reads the target's frame counter; the other three give the plot real waveforms to draw.
const QString kAddresses[] = {"20000008", "20000000", "20000002", "20000004"};

struct Options {
    int seconds = 60;
    int baud = 625000;
};

bool ParseOptions(const QStringList& arguments, Options& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Acquires from the simulated target through the main window and measures the longest "
        "time the GUI thread was blocked.");
    parser.addHelpOption();
    const QCommandLineOption seconds("seconds", "Length of the run in seconds (default 60).", "S");
    const QCommandLineOption baud("baud", "Line speed (default 625000).", "N");
    parser.addOption(seconds);
    parser.addOption(baud);
    parser.process(arguments);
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

// Points whose counter is not the previous one plus one (modulo 16 bits), among the last
// `frames` points of CH1: the points the run appended after the pre-fill. Frames have no header,
// so the first few after RUN may be a chance match across a frame boundary (the target may be
// mid-frame when the port is purged); they are left out.
std::uint64_t CounterGaps(const tracelet::ChannelTrace& counter, std::uint64_t frames) {
    constexpr std::int32_t kSettlingFrames = 3;
    const std::int32_t count = counter.GetCount();
    const auto held = static_cast<std::int32_t>(std::min<std::uint64_t>(frames, count));
    std::uint64_t gaps = 0;
    for (std::int32_t i = count - held + 1 + kSettlingFrames; i < count; ++i) {
        const auto previous = static_cast<std::uint16_t>(counter.Sample(i - 1));
        const auto current = static_cast<std::uint16_t>(counter.Sample(i));
        if (static_cast<std::uint16_t>(previous + 1) != current) {
            ++gaps;
        }
    }
    return gaps;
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

        program.portSettings.DevicePath = tracelet::kDemoDevice;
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
        const std::uint64_t gaps = CounterGaps(program.traces[0], frames);
        const double rate = runSeconds > 0.0 ? static_cast<double>(frames) / runSeconds : 0.0;
        std::printf(
            "frames received: %llu (%.0f/s), counter gaps: %llu, longest GUI-thread block: "
            "%.1f ms (RUN click itself: %.1f ms, not counted)\n",
            static_cast<unsigned long long>(frames), rate, static_cast<unsigned long long>(gaps),
            longestGapMs, runClickMs);

        program.form1.close();
        for (const QString& text : dialogs.MessageTexts()) {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        }
        const bool passed =
            frames > 0 && gaps == 0 && longestGapMs <= kBlockBudgetMs && dialogs.Messages().empty();
        exitCode = passed ? 0 : 1;
    }
    return exitCode;
}
