/*
 * Carries out the commands that use a target's link extension: reporting what the target says of
 * itself, writing one variable, and recording a burst into an output file. Each command builds a
 * TargetSession and runs Exec. Exec's callback receives the TargetInfo, and the callback or the
 * link's signals end the session with Finish or Fail; Exec then returns the exit status.
 * ResolveWriteTarget settles the address and size before any session is made. RecordBurst does the
 * recording, and RunRecord adds the output file, guarded by StopSignals.
 */
#include "AddressNames.h"
#include "Commands.h"
#include "StderrDialogs.h"
#include "StopSignals.h"
#include "TargetSession.h"

#include "acquisition/AcquisitionRun.h"
#include "acquisition/TargetLink.h"
#include "files/SaveStream.h"
#include "serial/SerialPort.h"
#include "symbols/VariableLookup.h"
#include "symbols/WordRows.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>

namespace tracelet::cli {

namespace {

QString FeaturesText(const TargetInfo& info) {
    QStringList features;
    // A target that writes but has no recorder gives "write"; one with neither gives "none".
    if (info.CanWrite()) {
        features.append(QStringLiteral("write"));
    }
    if (info.CanRecord()) {
        features.append(QStringLiteral("record"));
    }
    return features.isEmpty() ? QStringLiteral("none") : features.join(u' ');
}

// The value of the low `size` bytes, as unsigned and as signed.
QString ValueText(std::uint32_t raw, std::uint8_t size) {
    const int bits = 8 * size;
    // Sizes 1, 2 and 4 give masks 0xFF, 0xFFFF and 0xFFFFFFFF; the shift is done in 64 bits, so
    // even the 4-byte mask is exact.
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t value = raw & mask;
    // A value whose top bit is set is negative: at size 2, raw 0x1234FFFE gives 0xFFFE = 65534,
    // and 65534 - 65536 = -2.
    const std::int64_t signedValue =
        value >= (std::uint64_t{1} << (bits - 1))
            ? static_cast<std::int64_t>(value) - static_cast<std::int64_t>(mask + 1)
            : static_cast<std::int64_t>(value);
    // The hex is padded to two digits per byte, so 5 at size 2 shows as 0x0005; the signed form is
    // added only when it differs, e.g. "0xFFFE (65534, -2 signed)".
    QString text = QStringLiteral("0x%1 (%2")
                       .arg(QString::number(value, 16).toUpper().rightJustified(size * 2, u'0'))
                       .arg(value);
    if (signedValue < 0) {
        text += QStringLiteral(", %1 signed").arg(signedValue);
    }
    return text + u')';
}

// How long after ARMED the recorder holds its pre-trigger samples, with room for the line; a
// target that states no period is given a second.
int StepDelayMs(const RecordRequest& request, std::uint32_t periodNs) {
    constexpr double kMarginMs = 50;
    constexpr double kUnknownPeriodMs = 1000;
    // Example: a 1000 ns period, 100 pre-trigger samples and divider 10 give 1 ms, plus the 50 ms
    // margin, for 51 ms; a period of 0 gives 1050 ms.
    const double fillMs =
        periodNs == 0 ? kUnknownPeriodMs : 1e-6 * periodNs * request.PreTrigger * request.Divider;
    // The delay is clamped to INT_MAX because QTimer takes an int number of milliseconds.
    return static_cast<int>(std::min(std::ceil(fillMs + kMarginMs), double(INT_MAX)));
}

}  // namespace

std::optional<double> RecordedBurst::PeriodSeconds() const {
    if (Target.PeriodNs == 0) {
        return std::nullopt;
    }
    // The divider spaces the kept samples: 1000 ns and divider 10 give 1e-5 s.
    return Target.PeriodNs * 1e-9 * Samples.Divider;
}

std::optional<WriteTarget> ResolveWriteTarget(const Assignment& write,
                                              const std::filesystem::path& elf,
                                              std::optional<std::uint8_t> givenSize,
                                              StderrDialogs& dialogs, int& status) {
    // Every early return reports kExitFailed unless the name branch sets kExitUsage; on success
    // status is left as it is and the optional carries the result.
    status = kExitFailed;
    WriteTarget target;
    std::optional<std::uint64_t> size;
    // Without an ELF file, the target text itself is read as hex.
    QString address = write.Target;
    if (!elf.empty()) {
        const std::optional<ElfVariables> listing = LoadVariables(elf, dialogs);
        if (!listing) {
            return std::nullopt;
        }
        const std::vector<std::size_t> found =
            FindVariables(listing->Variables, write.Target.toStdString());
        // Exactly one variable found supplies the address and size; none or several send the text
        // to the same reading as --addr.
        if (found.size() == 1) {
            const Variable& variable = listing->Variables[found.front()];
            // Whole bytes of a whole number only: a float would get an integer's bits, and a
            // bit-field's neighbours would be overwritten.
            if (variable.Kind == ValueKind::Float || variable.BitSize != 0) {
                dialogs.ShowMessage(
                    QStringLiteral("%1 is %2: write sets whole-number variables; give its "
                                   "address to write its bytes")
                        .arg(write.Target, variable.BitSize != 0 ? QStringLiteral("a bit-field")
                                                                 : QStringLiteral("a float")));
                return std::nullopt;
            }
            // The address goes back to hex text so that both branches reach the same parse and
            // range check.
            address = QString::number(variable.Address, 16);
            size = variable.Size;
        } else {
            // A word row (name:hi), or hex: as --addr reads it.
            const VariableRows rows = BuildVariableRows(listing->Variables, listing->BigEndian);
            const auto resolved = ResolveAddressNames(write.Target, listing->Variables, rows);
            if (const auto* error = std::get_if<NameError>(&resolved)) {
                dialogs.ShowUsageError(error->Text);
                status = kExitUsage;
                return std::nullopt;
            }
            address = std::get<ResolvedNames>(resolved).Entries;
        }
    }
    bool ok = false;
    // Text that is not hex ends here too, with the same message as a value over 0xFFFFFFFF.
    const qulonglong value = address.toULongLong(&ok, 16);
    if (!ok || value > UINT32_MAX) {
        dialogs.ShowMessage(QStringLiteral("'%1' is past 32-bit addresses").arg(write.Target));
        return std::nullopt;
    }
    target.Address = static_cast<std::uint32_t>(value);
    // A given --size wins over the variable's own size; with neither, WriteTarget's default of 2
    // bytes stays.
    if (givenSize) {
        target.Size = *givenSize;
    } else if (size) {
        // A 3- or 8-byte variable, such as a 64-bit integer, needs an explicit --size.
        if (*size != 1 && *size != 2 && *size != 4) {
            dialogs.ShowMessage(QStringLiteral("%1 is %2 bytes; give --size 1, 2 or 4")
                                    .arg(write.Target)
                                    .arg(*size));
            return std::nullopt;
        }
        target.Size = static_cast<std::uint8_t>(*size);
    }
    // 0x20000002 with size 4 leaves 2 and is refused; with size 2 it passes.
    if (target.Address % target.Size != 0) {
        dialogs.ShowMessage(QStringLiteral("A write of %1 bytes needs an address that is a "
                                           "multiple of %1, not 0x%2")
                                .arg(target.Size)
                                .arg(QString::number(target.Address, 16).toUpper()));
        return std::nullopt;
    }
    // The value is checked last, against the size that a name or --size settled on.
    if (const auto error = ValueRangeError(write.Value, target.Size)) {
        dialogs.ShowMessage(*error);
        return std::nullopt;
    }
    return target;
}

int RunTargetInfo(const TargetInfoOptions& options, StderrDialogs& dialogs) {
    TargetSession session(options.Port, options.Mode, DefaultChannelConfigs(), dialogs);
    return session.Exec([&](const TargetInfo& info) {
        std::printf("version: %u\nfeatures: %s\ncapacity: %u samples\n", info.Version,
                    FeaturesText(info).toLatin1().constData(), info.Capacity);
        if (info.PeriodNs == 0) {
            std::printf("period: not known\n");
        } else {
            // %g writes the frequency briefly: 1000 ns prints "1000 ns (1e+06 Hz)".
            std::printf("period: %u ns (%g Hz)\n", info.PeriodNs, 1e9 / info.PeriodNs);
        }
        // The report is the whole command: Finish makes Exec return kExitOk.
        session.Finish(kExitOk);
    });
}

int RunWrite(const WriteOptions& options, StderrDialogs& dialogs) {
    int status = kExitFailed;
    const std::optional<WriteTarget> target =
        ResolveWriteTarget(options.Write, options.ElfPath, options.Size, dialogs, status);
    if (!target) {
        return status;
    }
    ChannelConfigs channels = DefaultChannelConfigs();
    // No channel is enabled for the session, which is used here only for the write and its
    // read-back.
    for (ChannelConfig& channel : channels) {
        channel.Enabled = 0;
    }
    TargetSession session(options.Port, options.Mode, channels, dialogs);
    TargetLink& link = session.Link();
    // Connected before Exec, so the answer to the write sent from the callback is caught; the
    // read-back is printed even when the result reports a problem.
    QObject::connect(&link, &TargetLink::WriteFinished, &link, [&](const WriteResult& result) {
        std::printf("read back %s\n",
                    ValueText(result.ReadBack, result.Size).toLatin1().constData());
        const QString problem = result.Problem();
        if (problem.isEmpty()) {
            session.Finish(kExitOk);
        } else {
            session.Fail(problem);
        }
    });
    return session.Exec([&](const TargetInfo& info) {
        // A target without write support fails the session before anything is sent.
        if (!info.CanWrite()) {
            session.Fail(QStringLiteral("The target's firmware does not write"));
            return;
        }
        // The value is narrowed to 32 bits after its range was checked against the target's size.
        link.Write(target->Address, target->Size, static_cast<std::uint32_t>(options.Write.Value));
    });
}

std::optional<RecordedBurst> RecordBurst(const RecordOptions& options,
                                         const std::optional<WriteTarget>& step,
                                         StderrDialogs& dialogs, int& status,
                                         const std::function<void(TargetSession&)>& prepare) {
    // The locals below are captured by reference; Exec runs the whole exchange and returns before
    // they go.
    TargetSession session(options.Port, options.Mode, options.Channels, dialogs);
    TargetLink& link = session.Link();
    std::optional<Burst> burst;
    std::optional<TargetInfo> target;
    // prepare runs before the handlers are connected and before Exec, so the caller can hook its
    // own ways of ending the session.
    prepare(session);
    // The step goes once the pre-trigger samples are held: the target counts no trigger before.
    QTimer stepTimer;
    stepTimer.setSingleShot(true);
    // The timer is started only when step has a value, and step comes from options.Step, so both
    // are present when this fires.
    QObject::connect(&stepTimer, &QTimer::timeout, &link, [&] {
        link.Write(step->Address, step->Size, static_cast<std::uint32_t>(options.Step->Value));
    });
    // A step write whose result reports a problem fails the recording; a good one is only
    // reported, and the wait for the burst goes on.
    QObject::connect(&link, &TargetLink::WriteFinished, &link, [&](const WriteResult& result) {
        if (const QString problem = result.Problem(); !problem.isEmpty()) {
            session.Fail(problem);
            return;
        }
        std::fprintf(stderr, "tracelet-cli: wrote %s, read back %s\n",
                     options.Step->Target.toLocal8Bit().constData(),
                     ValueText(result.ReadBack, result.Size).toLatin1().constData());
    });
    // Someone waiting for a trigger learns when the target is ready for the event to come.
    QObject::connect(&link, &TargetLink::RecordStateChanged, &link, [&](RecordState state) {
        // target was set in the Exec callback before Record was sent, so it holds a value by the
        // time ARMED arrives.
        if (state != RecordState::Armed) {
            return;
        }
        std::fputs("tracelet-cli: armed\n", stderr);
        // Flushed so the line shows at once even when standard error is buffered.
        std::fflush(stderr);
        if (step) {
            stepTimer.start(StepDelayMs(options.Request, target->PeriodNs));
        }
    });
    QObject::connect(&link, &TargetLink::RecordEnded, &link,
                     [&](const QString& message) { session.Fail(message); });
    QObject::connect(&link, &TargetLink::BurstReceived, &link, [&](const Burst& received) {
        // A partial burst, such as 90 of 100 samples, fails and leaves burst empty.
        if (!received.Whole) {
            session.Fail(QStringLiteral("The burst did not arrive whole (%1 of %2 samples, or a "
                                        "frame failed its test); nothing was written")
                             .arg(received.Samples.size())
                             .arg(received.Expected));
            return;
        }
        // burst is set only here, right before Finish(kExitOk).
        burst = received;
        session.Finish(kExitOk);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &link, [&] {
        session.Fail(QStringLiteral("No burst came within %1 s").arg(options.TimeoutSeconds));
    });
    status = session.Exec([&](const TargetInfo& info) {
        target = info;
        if (!info.CanRecord()) {
            session.Fail(QStringLiteral("The target's firmware has no recorder"));
        } else if (options.Request.Samples > info.Capacity) {
            session.Fail(QStringLiteral("The target's recorder holds at most %1 samples")
                             .arg(info.Capacity));
        } else {
            link.Record(options.Request);
            // The deadline starts only once Record is sent: 2.5 s becomes 2500 ms.
            deadline.start(static_cast<int>(options.TimeoutSeconds * 1000.0));
        }
    });
    if (status != kExitOk) {
        return std::nullopt;
    }
    // Both have values: of the handlers here, only BurstReceived ends with kExitOk, after setting
    // burst, and target was set before Record.
    return RecordedBurst{*burst, *target};
}

int RunRecord(const RecordOptions& recordOptions, StderrDialogs& dialogs) {
    // A copy, because resolving names fills Channels.
    RecordOptions options = recordOptions;
    if (!options.ElfPath.empty()) {
        if (const int status = ResolveChannelNames(options.ElfPath, options.AddressEntries,
                                                   options.Channels, dialogs);
            status != kExitOk) {
            return status;
        }
    }
    std::optional<WriteTarget> step;
    if (options.Step) {
        int status = kExitFailed;
        // The step uses its variable's own size, since no size is passed for it.
        step = ResolveWriteTarget(*options.Step, options.ElfPath, std::nullopt, dialogs, status);
        if (!step) {
            return status;
        }
    }
    // A signal ends the wait and aborts the recording on the target.
    StopSignals stopSignals;
    // The output is made before the port opens, so a bad path fails before the target records.
    SaveStream output(options.OutputPath);
    if (const SaveResult opened = output.Open(); !opened) {
        dialogs.ShowMessage(opened.ErrorText);
        return kExitFailed;
    }
    // Registered only after Open succeeded, so a second signal during the recording removes the
    // temporary file.
    stopSignals.RemoveOnAbort(output.TemporaryPath());

    int status = kExitFailed;
    const std::optional<RecordedBurst> recorded =
        RecordBurst(options, step, dialogs, status, [&](TargetSession& session) {
            // The first stop signal fails the session, so Exec returns and no output is committed.
            QObject::connect(&stopSignals, &StopSignals::StopRequested, &session.Link(),
                             [&] { session.Fail(QStringLiteral("Stopped before a burst came")); });
        });
    if (!recorded) {
        return status;
    }
    const Burst& burst = recorded->Samples;

    ChannelTraces traces;
    // The ring buffer is sized to the burst's expected count, so the whole burst fits.
    traces.SetRingBufferSize(burst.Expected);
    AppendBurst(burst, traces);
    const std::optional<double> period = recorded->PeriodSeconds();
    QString summary =
        QStringLiteral("tracelet-cli: burst of %1 samples, ").arg(burst.Samples.size());
    // Example: "burst of 1000 samples, trigger at sample 200, divider 10, 1e-05 s apart".
    summary += burst.TriggerIndex ? QStringLiteral("trigger at sample %1").arg(*burst.TriggerIndex)
                                  : QStringLiteral("no trigger");
    summary += QStringLiteral(", divider %1").arg(burst.Divider);
    if (period) {
        summary += QStringLiteral(", %1 s apart").arg(*period);
    }
    std::fprintf(stderr, "%s\n", summary.toLocal8Bit().constData());
    FileFormatInfoOf(options.Format).write(output, traces, {options.Channels, {}, period});
    // Registered before Commit: once the rename lands, a further signal exits with kExitOk instead
    // of removing anything.
    stopSignals.ExitWithOnceCommitted(options.OutputPath, kExitOk);
    if (const SaveResult saved = output.Commit(); !saved) {
        dialogs.ShowMessage(saved.ErrorText);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace tracelet::cli
