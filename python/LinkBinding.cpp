/*
 * Registers three Python classes on the module: Samples, Stream and Link. Samples exposes a run's
 * NumPy arrays and its facts as read-only attributes. Stream makes a C++ Stream a Python iterator
 * and context manager by passing __next__, close and __exit__ on to its own methods. Link binds
 * each call to a member of the C++ Link, with its defaults and docstrings here. Every argument
 * after py::kw_only() must be given by keyword.
 */
#include "Bindings.h"
#include "Link.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

namespace py = pybind11;

namespace tracelet::python {

namespace {

// An empty QString is turned into None, so period_source and summary read None rather than "" when
// nothing was set.
std::optional<std::string> TextOrNone(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.toStdString();
}

}  // namespace

void BindLink(py::module_& module) {
    // No py::init is bound, so Python cannot construct Samples; only the Link calls return them.
    // __getitem__ raises KeyError for a channel key that was not given, and len() is the point
    // count shared by x and every channel.
    py::class_<Samples>(module, "Samples",
                        "Samples of up to four channels: a capture, a block of a stream or a "
                        "recorded burst. samples[channel] is the channel's words as given to the "
                        "call (by name or address): int16, or uint16 when its scaling reads them "
                        "unsigned.")
        .def_property_readonly("x", &Samples::X,
                               "The sample number of each point (float64): frames since RUN for "
                               "a capture, the index in the burst for a recording.")
        .def_property_readonly("t", &Samples::T,
                               "x times the period in seconds (float64), or None while no "
                               "period is known.")
        .def_property_readonly("channels", &Samples::Channels,
                               "Every channel's words, keyed as given.")
        .def("__getitem__", &Samples::Get, py::arg("channel"))
        .def("__len__", &Samples::Size)
        .def("values", &Samples::Values, py::arg("channel"),
             "The channel's engineering values (float64) through its scaling; the words "
             "themselves without one.")
        .def_readonly("failed_tests", &Samples::FailedTests,
                      "Frame candidates that failed their checksum or CRC test.")
        .def_readonly("frames_per_second", &Samples::FramesPerSecond)
        .def_readonly("period", &Samples::Period,
                      "Seconds between samples: typed (period=), stated by the target (a "
                      "recording) or measured from the host clock; None when unknown.")
        .def_property_readonly(
            "period_source", [](const Samples& s) { return TextOrNone(s.PeriodSource); },
            "\"typed\", \"stated\", \"measured\" or None.")
        .def_readonly("trigger_index", &Samples::TriggerIndex,
                      "The sample at which a recording triggered, or None.")
        .def_property_readonly(
            "summary", [](const Samples& s) { return TextOrNone(s.Summary); },
            "tracelet-cli capture's summary line: counts and how the run ended.");

    // __iter__ returns the stream itself, so a for loop keeps calling __next__ until Next raises
    // StopIteration. __exit__ returns None, so an exception raised inside a with block is not
    // swallowed after Close has run.
    py::class_<Stream>(module, "Stream",
                       "An iterator of Samples blocks from one run; Ctrl+C stops the run, closes "
                       "the port and raises KeyboardInterrupt.")
        .def("__iter__", [](Stream& stream) -> Stream& { return stream; })
        .def("__next__", &Stream::Next)
        .def("close", &Stream::Close, "Stops the run and closes the port.")
        .def("__enter__", [](Stream& stream) -> Stream& { return stream; })
        .def("__exit__", [](Stream& stream, const py::args&) { stream.Close(); });

    // Only port is positional: Link("DEMO", baud=115200). A missing elf reaches the constructor as
    // std::nullopt through the stl casters. stop_bits travels as a plain Python object, so the
    // constructor reads whatever type was passed. __exit__ does nothing because every call opens
    // and closes the port itself; a with block only scopes the object.
    py::class_<Link>(module, "Link",
                     "A target on a serial line: a device path, COMn or DEMO (the built-in "
                     "simulated target). Each call opens the port and closes it again; errors "
                     "raise with tracelet-cli's texts.")
        .def(py::init<const std::string&, int, const std::string&, int, const std::string&,
                      const py::object&, const std::optional<std::filesystem::path>&>(),
             py::arg("port"), py::kw_only(), py::arg("baud") = 9600, py::arg("mode") = "sum",
             py::arg("data_bits") = 8, py::arg("parity") = "none", py::arg("stop_bits") = 1,
             py::arg("elf") = py::none(),
             "mode is \"sum\" or \"crc16\"; with elf, channels and writes may name variables.")
        .def("__enter__", [](Link& link) -> Link& { return link; })
        .def("__exit__", [](Link&, const py::args&) {})
        .def_property_readonly("port", &Link::Port)
        .def("capture", &Link::Capture, py::arg("channels"), py::kw_only(), py::arg("frames") = 0,
             py::arg("seconds") = 0.0, py::arg("idle_timeout") = 0.0,
             py::arg("scaling") = py::none(), py::arg("period") = py::none(),
             "Captures 1 to 4 channels (names or addresses) until `frames` frames or `seconds` "
             "passed; idle_timeout raises LinkTimeout after that long without a byte. scaling "
             "maps a channel to {format, gain, offset, unit, fraction_bits, signed}; period "
             "(seconds) is the sample period to state.")
        .def("stream", &Link::MakeStream, py::arg("channels"), py::kw_only(),
             py::arg("block") = 1000, py::arg("frames") = 0, py::arg("seconds") = 0.0,
             py::arg("idle_timeout") = 0.0, py::arg("scaling") = py::none(),
             py::arg("period") = py::none(),
             "Blocks of `block` points as they arrive, with capture's stop rules; without "
             "frames or seconds it runs until stopped.")
        .def("target_info", &Link::TargetInfo,
             "What the target's firmware tells of itself: version, write, record, capacity "
             "and period (seconds, or None).")
        .def("write", &Link::Write, py::arg("target"), py::arg("value"), py::kw_only(),
             py::arg("size") = py::none(),
             "Writes a variable (by name with elf) or an address, of its own size or `size` "
             "bytes (else 2); returns the value read back.")
        .def("record", &Link::Record, py::arg("channels"), py::arg("samples"), py::kw_only(),
             py::arg("divider") = 1, py::arg("trigger") = py::none(), py::arg("pre") = 0,
             py::arg("hysteresis") = 0, py::arg("timeout") = 10.0, py::arg("write") = py::none(),
             "Records a burst on the target: `samples` samples of every divider-th monitor "
             "call, triggered by \"CHn:rising|falling|either:LEVEL\" with `pre` samples before; "
             "write=(name or address, value) is written once the recorder is armed. The time "
             "axis t is the target's own. TargetError when the firmware has no recorder.");
}

}  // namespace tracelet::python
