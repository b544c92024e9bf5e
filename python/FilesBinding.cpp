/*
 * Gives Python the ability to read and write capture files. read_file loads a file through
 * LoadFile and raises FileError on refusal. A message that comes with contents becomes a Python
 * warning, and each channel is returned as a Channel namedtuple whose samples are copied into an
 * int16 array. write_file builds four channels from the one to four it is given and pads the rest
 * to CH1's length. It checks the lengths and the point limit, and loads the channels into traces
 * and configs the way a loaded capture is applied. It then writes the format named by the
 * extension through a SaveStream, which is committed only after the writer has run.
 */
#include "Bindings.h"
#include "PythonErrors.h"

#include "files/ApplyCapture.h"
#include "files/FileFormats.h"
#include "files/NativePath.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstring>

namespace py = pybind11;

namespace tracelet::python {

namespace {

// The channels of a file: the four of a capture, as it holds them.
py::list ChannelsOf(const CaptureContents& contents, const py::object& channelType) {
    py::list channels;
    for (const CaptureChannel& channel : contents.Channels) {
        // The array owns its own buffer and the words are copied into it, so the Python object
        // never refers to the capture's storage.
        py::array_t<std::int16_t> samples(static_cast<py::ssize_t>(channel.Samples.size()));
        // memcpy is skipped for an empty channel, because data() of an empty container may be null
        // and memcpy needs a valid pointer even for zero bytes.
        if (!channel.Samples.empty()) {
            std::memcpy(samples.mutable_data(), channel.Samples.data(),
                        channel.Samples.size() * sizeof(std::int16_t));
        }
        // Enabled is stored as a number, and any nonzero value becomes True.
        channels.append(channelType(channel.Title.toStdString(), channel.Address,
                                    channel.Enabled != 0, samples));
    }
    return channels;
}

// A channel to write: a Channel record, or only its samples.
CaptureChannel ChannelFrom(const py::handle& given, std::size_t index) {
    // These defaults apply to a bare array: the title is CHn counted from 1, the address is left
    // at its default, and the channel is enabled.
    CaptureChannel channel;
    channel.Title = QStringLiteral("CH%1").arg(index + 1);
    channel.Enabled = 1;
    py::object samples = py::reinterpret_borrow<py::object>(given);
    // Any object with a samples attribute is treated as a record and must also provide title,
    // address and enabled. Any other object is itself the samples.
    if (py::hasattr(given, "samples")) {
        channel.Title = QString::fromStdString(given.attr("title").cast<std::string>());
        channel.Address = given.attr("address").cast<std::uint32_t>();
        channel.Enabled = given.attr("enabled").cast<bool>() ? 1 : 0;
        samples = given.attr("samples");
    }
    // Words as they are stored: uint16 keeps its bits, anything else must fit int16.
    const py::array array = py::array::ensure(samples);
    // ensure gives an empty handle when the object cannot be made into an array. Both that case
    // and a two-dimensional array end in UsageError.
    if (!array || array.ndim() != 1) {
        Raise(ModuleErrors().UsageError,
              QStringLiteral("CH%1: the samples must be a one-dimensional array").arg(index + 1));
    }
    // uint16 words keep their bits and are not range-checked, so 65535 is stored as -1 and raw
    // register words round-trip.
    if (array.dtype().is(py::dtype::of<std::uint16_t>())) {
        const auto words = array.cast<py::array_t<std::uint16_t, py::array::c_style>>();
        for (py::ssize_t i = 0; i < words.size(); ++i) {
            channel.Samples.push_back(static_cast<std::int16_t>(words.data()[i]));
        }
        return channel;
    }
    // Every other dtype is force-cast to int64 first and then range-checked. For example, 40000 is
    // refused and -32768 is kept.
    const auto values = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>(array);
    for (py::ssize_t i = 0; i < values.size(); ++i) {
        const std::int64_t value = values.data()[i];
        if (value < -32768 || value > 32767) {
            // The message pairs the zero-based sample index with the one-based channel name, as in
            // "CH2: sample 0".
            Raise(ModuleErrors().UsageError, QStringLiteral("CH%1: sample %2 is %3, past 16 bits")
                                                 .arg(index + 1)
                                                 .arg(i)
                                                 .arg(value));
        }
        channel.Samples.push_back(static_cast<std::int16_t>(value));
    }
    return channel;
}

}  // namespace

// The namedtuple type is created once and captured by read_file, so every Channel returned is the
// same type the module exports as Channel.
void BindFiles(py::module_& module) {
    const py::object channelType =
        py::module_::import("collections")
            .attr("namedtuple")("Channel", "title address enabled samples");
    // Makes repr and pickling look the type up under the tracelet module.
    channelType.attr("__module__") = "tracelet";
    channelType.attr("__doc__") =
        "A channel of a file: title, address, enabled and samples (an int16 array).";
    module.attr("Channel") = channelType;

    module.def(
        "read_file",
        [channelType](const std::filesystem::path& path) {
            FileLoadResult loaded = LoadFile(path);
            if (!loaded.Contents) {
                // A capture file's texts name no file: the name follows, as tracelet-cli says it.
                Raise(ModuleErrors().FileError,
                      loaded.CaptureRefused
                          ? loaded.Message + QStringLiteral(": ") + ShownPath(path)
                          : loaded.Message);
            }
            // A message that comes with contents means the file loaded anyway. The message goes to
            // Python's warnings module instead of failing the call.
            if (!loaded.Message.isEmpty()) {
                py::module_::import("warnings").attr("warn")(loaded.Message.toStdString());
            }
            return ChannelsOf(*loaded.Contents, channelType);
        },
        py::arg("path"),
        "The four channels of a .dat capture or a .csv file (by its extension, any other name "
        "read as a capture), as Channel records. Raises FileError with tracelet-cli's text.");

    module.def(
        "write_file",
        [](const std::filesystem::path& path, const py::sequence& channels,
           std::optional<double> period) {
            // The format comes from the extension alone, so a path without a known extension fails
            // before any channel is read.
            const std::optional<FileFormat> format = FileFormatOf(path);
            if (!format) {
                Raise(ModuleErrors().UsageError,
                      QStringLiteral("the output must end in .dat, .mdt, .csv or .mat"));
            }
            // No channels, or more than four, is refused. Fewer than four are padded in the loop
            // below.
            if (channels.size() == 0 || channels.size() > kChannelCount) {
                Raise(ModuleErrors().UsageError,
                      QStringLiteral("write_file takes 1 to 4 channels"));
            }
            CaptureContents contents;
            // Each slot past the given channels gets the title CHn and as many samples as CH1.
            // Every given channel after CH1 is compared against CH1's length, so CH1 with 1000
            // samples and CH2 with 999 raises UsageError.
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                if (c < channels.size()) {
                    contents.Channels[c] = ChannelFrom(channels[c], c);
                } else {
                    contents.Channels[c].Title = QStringLiteral("CH%1").arg(c + 1);
                    contents.Channels[c].Samples.resize(contents.Channels[0].Samples.size());
                }
                if (contents.Channels[c].Samples.size() != contents.Channels[0].Samples.size()) {
                    Raise(ModuleErrors().UsageError,
                          QStringLiteral("every channel must have as many samples as CH1"));
                }
            }
            // The point count is checked against kCaptureMaxPoints before the ring buffer is sized
            // from it.
            if (contents.PointCount() > static_cast<std::size_t>(kCaptureMaxPoints)) {
                Raise(ModuleErrors().UsageError,
                      QStringLiteral("a file holds at most %1 points").arg(kCaptureMaxPoints));
            }
            ChannelTraces traces;
            // The ring holds every point, so none is overwritten before the writer reads it. It
            // has at least one slot, so an empty capture still gets a buffer.
            traces.SetRingBufferSize(
                static_cast<std::int32_t>(std::max<std::size_t>(1, contents.PointCount())));
            ChannelConfigs configs = DefaultChannelConfigs();
            // The channels go through the same path as an applied capture. Enabled is then copied
            // again from the given channels, so the caller's flags are what the writer sees.
            ApplyCaptureContents(contents, traces, configs);
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                configs[c].Enabled = contents.Channels[c].Enabled;
            }
            // A failed Open skips the writer entirely. A failure of either Open or Commit raises
            // FileError with the stream's error text.
            SaveStream output(path);
            SaveResult saved = output.Open();
            if (saved) {
                // period is passed through as given, and None leaves the time column out.
                FileFormatInfoOf(*format).write(output, traces, {configs, {}, period});
                saved = output.Commit();
            }
            if (!saved) {
                Raise(ModuleErrors().FileError, saved.ErrorText);
            }
        },
        py::arg("path"), py::arg("channels"), py::arg("period") = py::none(),
        "Writes 1 to 4 channels (Channel records or sample arrays of equal length) as the file "
        "its extension names: .dat, .mdt, .csv or .mat, as tracelet-cli convert writes them; "
        "period (seconds) adds the time. The old file stays when the write fails (FileError).");
}

}  // namespace tracelet::python
