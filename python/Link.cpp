/*
 * Turns Python calls into the CLI's own argument lists and runs them through its parser and
 * commands, so the module accepts and rejects what the command line does. A Link keeps the
 * connection options as line_, together with the port and mode parsed from them. Each call appends
 * its own options and parses them. It resolves channel names against the ELF file when one was
 * given, and it runs the work with the GIL released. Capture and Stream share ReadCaptureRequest
 * and CaptureSession: Capture waits for the whole run, while Stream hands out blocks until the
 * session ends. TargetInfo, Write and Record drive a TargetSession and turn a failed status into a
 * Python exception.
 */
#include "Link.h"

#include "PythonWait.h"

#include "Commands.h"
#include "TargetSession.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace py = pybind11;

namespace tracelet::python {

namespace {

// The CLI reads --out for the file it writes; the module hands arrays back and writes none.
const QByteArray kNoOutput = QByteArrayLiteral("unwritten.dat");

// Goes through py::str first, so any object (a str, a number or a path) is passed as its str()
// text encoded as UTF-8.
QByteArray Utf8(const py::handle& object) {
    return QByteArray::fromStdString(py::str(object).cast<std::string>());
}

// Uses 17 significant digits so a double survives the text round trip: 0.1 is written as
// 0.10000000000000001.
QByteArray Number(double value) {
    return QByteArray::number(value, 'g', 17);
}

// A channel as --addr takes it: a name, or hex digits; a number given as such is an address.
QByteArray EntryOf(const py::handle& key) {
    // bool is a subclass of int in Python, so True and False are excluded here and go through the
    // text path instead.
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        const auto address = key.cast<long long>();
        if (address < 0) {
            Raise(ModuleErrors().UsageError,
                  QStringLiteral("'%1' is not an address").arg(QString::number(address)));
        }
        // Written as hex digits without a prefix, so 4096 becomes "1000".
        return QByteArray::number(address, 16);
    }
    return Utf8(key);
}

// --addr's text for the channels, each remembered with the key it was given by; the parser reads
// the addresses, ResolveChannelNames the names.
QByteArray AddressEntries(const py::sequence& channels, std::vector<NamedChannel>& named) {
    QList<QByteArray> parts;
    for (const py::handle key : channels) {
        parts.append(EntryOf(key));
        // Each NamedChannel keeps the original key and its position, so results and the scaling
        // dict can be matched by what the caller wrote. Its scaling starts empty.
        named.push_back({py::reinterpret_borrow<py::object>(key), named.size(), {}});
    }
    // Checked after the loop, so an empty sequence reports that no channel was given instead of
    // passing an empty --addr.
    if (named.empty()) {
        Raise(ModuleErrors().UsageError, QStringLiteral("no channel given"));
    }
    // The entries are joined with commas: ["speed", 4096] gives "speed,1000".
    return parts.join(',');
}

// The command the CLI would run for these arguments, or UsageError with its text.
template <typename Options>
Options Parse(cli::Command (*parse)(const QList<QByteArray>&), const QList<QByteArray>& args) {
    cli::Command command = parse(args);
    if (const auto* error = std::get_if<cli::UsageError>(&command)) {
        Raise(ModuleErrors().UsageError, error->Text);
    }
    // std::get selects Options by type. The first argument in args names the command, and that
    // decides which alternative the parser fills.
    return std::get<Options>(std::move(command));
}

cli::Command ParseCapture(const QList<QByteArray>& args) {
    QList<QByteArray> withName = args;
    // The capture command name is added here because Parse passes args to the parser unchanged.
    withName.prepend(QByteArrayLiteral("capture"));
    return cli::ParseCommandLine(withName);
}

// The scaling of a channel from a dict: format ("Signed 16", "Unsigned 16", "Q15", "Q8.8"),
// fraction_bits, gain, offset, unit.
ChannelScaling ScalingOf(const py::handle& given) {
    ChannelScaling scaling;
    const auto spec = py::reinterpret_borrow<py::dict>(given);
    // The format is applied first, so any explicit key after it overrides that part of it. For
    // example, format Q15 with fraction_bits 8 keeps the rest of Q15 but uses 8 fraction bits.
    if (spec.contains("format")) {
        const QString name = QString::fromStdString(spec["format"].cast<std::string>());
        bool known = false;
        for (const WordFormat format :
             {WordFormat::Signed16, WordFormat::Unsigned16, WordFormat::Q15, WordFormat::Q8_8}) {
            // The name is matched against each format's display name without regard to case, so
            // "q15" is accepted.
            if (FormatName(format).compare(name, Qt::CaseInsensitive) == 0) {
                ApplyFormat(format, scaling);
                known = true;
            }
        }
        if (!known) {
            Raise(ModuleErrors().UsageError,
                  QStringLiteral("unknown format '%1': Signed 16, Unsigned 16, Q15 or Q8.8")
                      .arg(name));
        }
    }
    if (spec.contains("signed")) {
        scaling.Signed = spec["signed"].cast<bool>();
    }
    if (spec.contains("fraction_bits")) {
        scaling.FractionBits = spec["fraction_bits"].cast<int>();
    }
    if (spec.contains("gain")) {
        scaling.Gain = spec["gain"].cast<double>();
    }
    if (spec.contains("offset")) {
        scaling.Offset = spec["offset"].cast<double>();
    }
    if (spec.contains("unit")) {
        scaling.Unit = QString::fromStdString(spec["unit"].cast<std::string>());
    }
    // Validity is judged only after every key has been applied, so a bad combination is refused as
    // a whole, with the dict's repr in the message.
    if (!scaling.IsValid()) {
        Raise(ModuleErrors().UsageError,
              QStringLiteral("bad scaling %1").arg(QString::fromStdString(py::repr(given))));
    }
    return scaling;
}

Samples SamplesOf(CaptureSession& session, const CaptureRequest& request, PointColumns points) {
    Samples samples(points, request.Channels);
    samples.FailedTests = session.FailedTests();
    samples.FramesPerSecond = session.FramesPerSecond();
    // A typed period always wins. Otherwise the period is measured from host timing, and it stays
    // empty before two frames.
    if (request.Period) {
        samples.Period = request.Period;
        samples.PeriodSource = QStringLiteral("typed");
    } else if ((samples.Period = session.MeasuredPeriod())) {
        samples.PeriodSource = QStringLiteral("measured");
    }
    samples.Summary = session.Summary();
    return samples;
}

}  // namespace

Link::Link(const std::string& port, int baud, const std::string& mode, int dataBits,
           const std::string& parity, const py::object& stopBits,
           const std::optional<std::filesystem::path>& elf) {
    // A whole number of stop bits given as a float reads as the option does: 2.0 is "2".
    QByteArray stop = Utf8(stopBits);
    // A float with a fractional part goes through Number, so 1.5 gives "1.5". Ints and strings
    // keep their str() text.
    if (py::isinstance<py::float_>(stopBits)) {
        const double value = stopBits.cast<double>();
        stop = value == std::floor(value) ? QByteArray::number(static_cast<int>(value))
                                          : Number(value);
    }
    // line_ is the connection part of the command line, and it is reused as the start of every
    // later command.
    line_ = {
        "--port",   QByteArray::fromStdString(port),   "--baud",      QByteArray::number(baud),
        "--mode",   QByteArray::fromStdString(mode),   "--data-bits", QByteArray::number(dataBits),
        "--parity", QByteArray::fromStdString(parity), "--stop-bits", stop};
    // Checked at once, as the CLI checks them, so a bad setting fails where it was written.
    QList<QByteArray> args = line_;
    // target-info is used only to run the parser over the connection options. From its result,
    // only Port and Mode are kept.
    args.prepend(QByteArrayLiteral("target-info"));
    const auto options = Parse<cli::TargetInfoOptions>(cli::ParseCommandLine, args);
    port_ = options.Port;
    mode_ = options.Mode;
    // --elf is appended after the check, so later commands receive it but the target-info parse
    // never sees it.
    if (elf) {
        elf_ = *elf;
        line_ << "--elf" << QByteArray::fromStdString(elf->string());
    }
}

std::string Link::Port() const {
    return PortDisplayName(port_).toStdString();
}

CaptureRequest Link::ReadCaptureRequest(const py::sequence& channels, std::uint64_t frames,
                                        double seconds, double idleTimeout,
                                        const py::object& scaling, std::optional<double> period,
                                        bool stream) const {
    CaptureRequest request;
    std::vector<NamedChannel> named;
    QList<QByteArray> args = line_;
    args << "--addr" << AddressEntries(channels, named) << "--out" << kNoOutput;
    if (frames > 0) {
        args << "--frames" << QByteArray::number(static_cast<qulonglong>(frames));
    }
    if (seconds > 0) {
        args << "--seconds" << Number(seconds);
    }
    // A stream may run until it is stopped; the CLI's capture always has an end.
    const bool endless = stream && frames == 0 && seconds <= 0;
    // An endless stream still passes --frames 1 to satisfy the parser. The stop rules below then
    // replace that value with 0.
    if (endless) {
        args << "--frames"
             << "1";
    }
    if (idleTimeout > 0) {
        args << "--idle-timeout" << Number(idleTimeout);
    }
    if (period) {
        // Seconds are converted to microseconds: a period of 0.001 gives --period-us 1000.
        args << "--period-us" << Number(*period * 1e6);
    }
    auto options = Parse<cli::CaptureOptions>(ParseCapture, args);
    // Names in --addr are turned into addresses only when an ELF path was given. A failed lookup
    // raises FileError.
    if (!options.ElfPath.empty()) {
        PythonDialogs dialogs;
        if (cli::ResolveChannelNames(options.ElfPath, options.AddressEntries, options.Channels,
                                     dialogs) != cli::kExitOk) {
            dialogs.Raise(ModuleErrors().FileError);
        }
    }
    request.Configs = options.Channels;
    // A frame count of 0 means there is no frame rule, so the endless stream's placeholder 1 never
    // reaches the session.
    request.Rules = {endless ? 0 : options.Frames, options.Seconds, options.IdleSeconds};
    request.Period = options.PeriodSeconds;
    // The scaling dict is looked up by the exact keys the channels were given with. A channel
    // given as 4096 matches the key 4096, not a name.
    if (!scaling.is_none()) {
        const auto given = py::reinterpret_borrow<py::dict>(scaling);
        for (NamedChannel& channel : named) {
            if (given.contains(channel.Key)) {
                channel.Scaling = ScalingOf(given[channel.Key]);
            }
        }
    }
    request.Channels = std::move(named);
    return request;
}

Samples Link::Capture(const py::sequence& channels, std::uint64_t frames, double seconds,
                      double idleTimeout, const py::object& scaling, std::optional<double> period) {
    // A capture returns only when its run ends, so it needs a frame or time bound. A stream does
    // not require one.
    if (frames == 0 && seconds <= 0) {
        Raise(ModuleErrors().UsageError, QStringLiteral("capture needs either frames or seconds"));
    }
    const CaptureRequest request =
        ReadCaptureRequest(channels, frames, seconds, idleTimeout, scaling, period, false);
    CaptureSession session(port_, mode_, request.Configs, request.Rules);
    session.Start();
    // With the maximum size_t as the target, the point count never ends the wait. Only the stop
    // rules, a lost device or an interrupt do.
    session.RunUntil(std::numeric_limits<std::size_t>::max());
    session.RaiseOnFailure();
    // The points are moved out of the session before the session is destroyed at the end of this
    // call.
    return SamplesOf(session, request, std::move(session.Points()));
}

Stream Link::MakeStream(const py::sequence& channels, std::size_t block, std::uint64_t frames,
                        double seconds, double idleTimeout, const py::object& scaling,
                        std::optional<double> period) {
    if (block == 0) {
        Raise(ModuleErrors().UsageError, QStringLiteral("block takes at least 1 frame"));
    }
    CaptureRequest request =
        ReadCaptureRequest(channels, frames, seconds, idleTimeout, scaling, period, true);
    auto session = std::make_unique<CaptureSession>(port_, mode_, request.Configs, request.Rules);
    session->Start();
    // The session lives on the heap so that the Stream can own it across Python calls.
    return Stream(std::move(session), std::move(request), block);
}

Stream::Stream(std::unique_ptr<CaptureSession> session, CaptureRequest request, std::size_t block)
    : session_(std::move(session)), request_(std::move(request)), block_(block) {}

Samples Stream::Next() {
    // An empty session_ means the stream was closed or has finished, so iteration stops.
    if (!session_) {
        throw py::stop_iteration();
    }
    // On any exception, KeyboardInterrupt included, the session is dropped first, which stops the
    // run. The exception is then rethrown.
    try {
        session_->RunUntil(block_);
    } catch (...) {
        Close();
        throw;
    }
    // No points held means the run has ended and every block has been taken. The session is moved
    // out first, so the stream stays closed even when RaiseOnFailure throws.
    if (session_->Points().Size() == 0) {
        const std::unique_ptr<CaptureSession> ended = std::move(session_);
        ended->RaiseOnFailure();
        throw py::stop_iteration();
    }
    // RunUntil also returns once the run has ended, so the points held at that moment can be fewer
    // than block_.
    return SamplesOf(*session_, request_, session_->Points().Take(block_));
}

void Stream::Close() {
    // Dropping the session runs its destructor, which stops a run still going. Any later Next
    // stops the iteration.
    session_.reset();
}

py::dict Link::TargetInfo() {
    PythonDialogs dialogs;
    cli::TargetSession session(port_, mode_, DefaultChannelConfigs(), dialogs);
    py::dict result;
    std::optional<tracelet::TargetInfo> described;
    // status starts as failed and stays failed unless Exec returns kExitOk, so an interrupt that
    // finishes the session still leads to TargetError.
    int status = cli::kExitFailed;
    WaitReleased(
        [&] {
            // The callback finishes the session with kExitOk as soon as the target has described
            // itself.
            status = session.Exec([&](const tracelet::TargetInfo& info) {
                described = info;
                session.Finish(cli::kExitOk);
            });
        },
        [&] { session.Finish(cli::kExitFailed); });
    if (status != cli::kExitOk || !described) {
        dialogs.Raise(ModuleErrors().TargetError);
    }
    result["version"] = described->Version;
    result["write"] = described->CanWrite();
    result["record"] = described->CanRecord();
    result["capacity"] = described->Capacity;
    // A period of zero is reported as None. Otherwise nanoseconds become seconds, so 1000000 ns
    // gives 0.001.
    result["period"] = described->PeriodNs == 0
                           ? py::object(py::none())
                           : py::object(py::float_(described->PeriodNs * 1e-9));
    return result;
}

std::int64_t Link::Write(const py::object& target, std::int64_t value, std::optional<int> size) {
    QList<QByteArray> args = line_;
    args.prepend(QByteArrayLiteral("write"));
    // The write is phrased as the CLI's target=value argument. For example, a target of 4096 with
    // the value -5 gives "1000=-5".
    args << EntryOf(target) + '=' + QByteArray::number(static_cast<qlonglong>(value));
    if (size) {
        args << "--size" << QByteArray::number(*size);
    }
    const auto options = Parse<cli::WriteOptions>(cli::ParseCommandLine, args);
    PythonDialogs dialogs;
    int status = cli::kExitFailed;
    const std::optional<cli::WriteTarget> where =
        cli::ResolveWriteTarget(options.Write, options.ElfPath, options.Size, dialogs, status);
    if (!where) {
        dialogs.Raise(ModuleErrors().UsageError);
    }
    // Every channel is disabled, so the session opens only to write and polls no channel.
    cli::TargetSession session(
        port_, mode_,
        [] {
            ChannelConfigs none = DefaultChannelConfigs();
            for (ChannelConfig& channel : none) {
                channel.Enabled = 0;
            }
            return none;
        }(),
        dialogs);
    TargetLink& link = session.Link();
    std::optional<WriteResult> written;
    // Connected before Exec so the result is caught. An empty Problem finishes the session with
    // kExitOk, and any other text fails it with that text.
    QObject::connect(&link, &TargetLink::WriteFinished, &link, [&](const WriteResult& result) {
        written = result;
        if (const QString problem = result.Problem(); problem.isEmpty()) {
            session.Finish(cli::kExitOk);
        } else {
            session.Fail(problem);
        }
    });
    WaitReleased(
        [&] {
            status = session.Exec([&](const tracelet::TargetInfo& info) {
                // When the target's firmware cannot write, the session fails instead of sending
                // the write.
                if (!info.CanWrite()) {
                    session.Fail(QStringLiteral("The target's firmware does not write"));
                    return;
                }
                // The value is cast to uint32, so -5 is sent as its two's-complement bits at the
                // chosen size.
                link.Write(where->Address, where->Size,
                           static_cast<std::uint32_t>(options.Write.Value));
            });
        },
        [&] { session.Finish(cli::kExitFailed); });
    if (status != cli::kExitOk) {
        dialogs.Raise(ModuleErrors().TargetError);
    }
    // The read-back as the width written reads it, signed when the value was.
    const int bits = 8 * written->Size;
    // The mask covers the written width. A size of 2 gives 16 bits and the mask 0xFFFF.
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t raw = written->ReadBack & mask;
    // For example, writing -5 at size 2 reads back 0xFFFB, and 65531 - 65536 gives -5. When the
    // value written was not negative, the read-back stays unsigned.
    if (value < 0 && raw >= (std::uint64_t{1} << (bits - 1))) {
        return static_cast<std::int64_t>(raw) - static_cast<std::int64_t>(mask + 1);
    }
    return static_cast<std::int64_t>(raw);
}

Samples Link::Record(const py::sequence& channels, int samples, int divider,
                     const std::optional<std::string>& trigger, int pre, int hysteresis,
                     double timeout, const py::object& write) {
    QList<QByteArray> args = line_;
    args.prepend(QByteArrayLiteral("record"));
    std::vector<NamedChannel> named;
    // Every record option always goes onto the line, so the parser checks all of their ranges.
    args << "--addr" << AddressEntries(channels, named) << "--samples"
         << QByteArray::number(samples) << "--divider" << QByteArray::number(divider) << "--pre"
         << QByteArray::number(pre) << "--hysteresis" << QByteArray::number(hysteresis)
         << "--timeout" << Number(timeout) << "--out" << kNoOutput;
    if (trigger) {
        args << "--trigger" << QByteArray::fromStdString(*trigger);
    }
    if (!write.is_none()) {
        // (name or address, value)
        const auto pair = write.cast<py::tuple>();
        if (pair.size() != 2) {
            Raise(ModuleErrors().UsageError,
                  QStringLiteral("write takes a (name or address, value) pair"));
        }
        // The pair becomes the CLI's --write argument, which the parser turns into the Step. Its
        // second element must be an integer and is written in decimal.
        args << "--write" << EntryOf(pair[0]) + '=' + QByteArray::number(pair[1].cast<qlonglong>());
    }
    auto options = Parse<cli::RecordOptions>(cli::ParseCommandLine, args);
    PythonDialogs dialogs;
    if (!options.ElfPath.empty() &&
        cli::ResolveChannelNames(options.ElfPath, options.AddressEntries, options.Channels,
                                 dialogs) != cli::kExitOk) {
        dialogs.Raise(ModuleErrors().FileError);
    }
    std::optional<cli::WriteTarget> step;
    int status = cli::kExitFailed;
    if (options.Step) {
        // The step target is resolved the same way as a write target, but with no size given.
        step =
            cli::ResolveWriteTarget(*options.Step, options.ElfPath, std::nullopt, dialogs, status);
        if (!step) {
            dialogs.Raise(ModuleErrors().UsageError);
        }
    }
    std::optional<cli::RecordedBurst> recorded;
    // running is set by RecordBurst's callback once a session exists. An interrupt before that
    // point has no session to fail, which is why the callback checks for null.
    cli::TargetSession* running = nullptr;
    WaitReleased(
        [&] {
            recorded = cli::RecordBurst(options, step, dialogs, status,
                                        [&](cli::TargetSession& session) { running = &session; });
        },
        [&] {
            if (running != nullptr) {
                running->Fail(QStringLiteral("Stopped before a burst came"));
            }
        });
    if (!recorded) {
        // Dialog messages together with a failed status raise TargetError. Any other failure
        // raises the general Error.
        const bool late = !dialogs.Empty() && status == cli::kExitFailed;
        dialogs.Raise(late ? ModuleErrors().TargetError : ModuleErrors().Error);
    }
    PointColumns points;
    ChannelTraces traces;
    // The ring is sized to the burst's expected sample count so the whole burst fits. The listener
    // is attached only while the burst is appended, and during that time it fills points.
    traces.SetRingBufferSize(recorded->Samples.Expected);
    traces.AddPointListener(&points);
    AppendBurst(recorded->Samples, traces);
    traces.RemovePointListener(&points);
    Samples result(points, named);
    // The burst states its own period. When it gives none, Period stays empty and no source is
    // set.
    result.Period = recorded->PeriodSeconds();
    if (result.Period) {
        result.PeriodSource = QStringLiteral("stated");
    }
    if (recorded->Samples.TriggerIndex) {
        result.TriggerIndex = *recorded->Samples.TriggerIndex;
    }
    return result;
}

}  // namespace tracelet::python
