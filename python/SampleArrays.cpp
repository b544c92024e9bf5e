/*
 * PointColumns listens to a run and appends every point to plain vectors. Samples then turns those
 * columns into NumPy arrays once, when it is constructed. Each Samples keeps the channels as the
 * caller named them, each paired by index with its words array. Lookups by key use Python
 * equality.
 */
#include "SampleArrays.h"

#include "PythonErrors.h"

#include <algorithm>
#include <cstring>

namespace py = pybind11;

namespace tracelet::python {

namespace {

// Makes a 1-D array of count elements and copies the bytes in. The copy is skipped for zero
// because an empty vector's data() may be null, and memcpy with a null pointer is undefined even
// for zero bytes.
template <typename T>
py::array_t<T> ArrayOf(const T* data, std::size_t count) {
    py::array_t<T> array(static_cast<py::ssize_t>(count));
    if (count > 0) {
        std::memcpy(array.mutable_data(), data, count * sizeof(T));
    }
    return array;
}

}  // namespace

// All four channel columns grow on every point, so each column stays as long as X and can be
// indexed by a channel's Slot.
void PointColumns::PointAdded(double x, const SampleValues& samples) {
    X.push_back(x);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        Words[c].push_back(samples[c]);
    }
}

void PointColumns::Reserve(std::size_t count) {
    X.reserve(count);
    for (std::vector<std::int16_t>& words : Words) {
        words.reserve(count);
    }
}

// count is clamped to Size(). For example, with 1500 points, Take(1000) returns the first 1000 and
// leaves 500. The erase shifts the rest to the front.
PointColumns PointColumns::Take(std::size_t count) {
    count = std::min(count, Size());
    PointColumns taken;
    const auto move = [count](auto& from, auto& to) {
        to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
        from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
    };
    move(X, taken.X);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        move(Words[c], taken.Words[c]);
    }
    return taken;
}

// words_ is filled in channels_ order, so words_[i] belongs to channels_[i].
Samples::Samples(const PointColumns& points, const std::vector<NamedChannel>& channels)
    : size_(points.Size()), x_(ArrayOf(points.X.data(), points.Size())), channels_(channels) {
    for (const NamedChannel& channel : channels_) {
        const std::vector<std::int16_t>& words = points.Words[channel.Slot];
        if (channel.Scaling.Signed) {
            words_.push_back(ArrayOf(words.data(), words.size()));
        } else {
            // The same bits, read unsigned.
            words_.push_back(
                ArrayOf(reinterpret_cast<const std::uint16_t*>(words.data()), words.size()));
        }
    }
}

// Computed afresh on each access from x_. For example, x = [0, 1, 2] with Period 0.001 gives [0,
// 0.001, 0.002].
py::object Samples::T() const {
    if (!Period) {
        return py::none();
    }
    py::array_t<double> t(static_cast<py::ssize_t>(size_));
    const double* x = x_.data();
    double* out = t.mutable_data();
    for (std::size_t i = 0; i < size_; ++i) {
        out[i] = x[i] * *Period;
    }
    return t;
}

// Builds a new dict on each call. If two channels had equal keys, the dict would keep the later
// one, while Find returns the first.
py::dict Samples::Channels() const {
    py::dict result;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        result[channels_[i].Key] = words_[i];
    }
    return result;
}

// The search is linear and compares with Python ==, so 0x2000 and 8192 find the same channel, but
// "2000" does not.
std::size_t Samples::Find(const py::object& key) const {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].Key.equal(key)) {
            return i;
        }
    }
    throw py::key_error(py::str(py::repr(key)));
}

py::array Samples::Get(const py::object& key) const {
    return words_[Find(key)];
}

// Both int16 and uint16 arrays hold the same 2-byte bits, so reading them as int16 gives the
// stored words either way.
py::array Samples::Values(const py::object& key) const {
    const std::size_t index = Find(key);
    const ChannelScaling& scaling = channels_[index].Scaling;
    // The words as stored, whatever the array's type.
    const auto* words = static_cast<const std::int16_t*>(words_[index].data());
    py::array_t<double> values(static_cast<py::ssize_t>(size_));
    double* out = values.mutable_data();
    for (std::size_t i = 0; i < size_; ++i) {
        out[i] = scaling.Value(words[i]);
    }
    return values;
}

}  // namespace tracelet::python
