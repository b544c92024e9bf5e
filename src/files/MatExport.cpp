#include "MatExport.h"

#include "MatWriterLibrary.h"
#include "NativePath.h"
#include "RegularFile.h"
#include "SaveStream.h"

#include "measure/DerivedEvaluator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace tracelet {

namespace {

// The module's name for a column's value type; only the types it writes have one.
template <typename Value>
TraceletMatKind KindOf() = delete;
template <>
TraceletMatKind KindOf<double>() {
    return TRACELET_MAT_DOUBLE;
}
template <>
TraceletMatKind KindOf<std::int16_t>() {
    return TRACELET_MAT_INT16;
}
template <>
TraceletMatKind KindOf<std::uint32_t>() {
    return TRACELET_MAT_UINT32;
}

// Every variable points at buffers owned here; the module's writer neither copies nor keeps them.
class MatWriter {
  public:
    MatWriter(const TraceletMatWriter& module, TraceletMatFile* file)
        : module_(module), file_(file) {}

    bool Ok() const { return ok_; }
    int Written() const { return written_; }

    template <typename Value>
    void Column(const char* name, const std::vector<Value>& values) {
        Write(name, KindOf<Value>(), values.size(), 1, values.data());
    }

    template <typename Value>
    void Row(const char* name, const std::vector<Value>& values) {
        Write(name, KindOf<Value>(), 1, values.size(), values.data());
    }

    void Scalar(const char* name, double value) { Write(name, TRACELET_MAT_DOUBLE, 1, 1, &value); }

    // A 1 x n cell array of texts, each stored as UTF-16, MATLAB's own character type.
    void Texts(const char* name, const std::vector<QString>& texts) {
        std::vector<TraceletMatText> cells;
        for (const QString& text : texts) {
            cells.push_back({reinterpret_cast<const std::uint16_t*>(text.utf16()),
                             static_cast<std::size_t>(text.size())});
        }
        Write(name, TRACELET_MAT_TEXTS, 1, cells.size(), cells.data());
    }

  private:
    void Write(const char* name, TraceletMatKind kind, std::size_t rows, std::size_t columns,
               const void* data) {
        const TraceletMatVariable variable = {name, static_cast<std::int32_t>(kind), rows, columns,
                                              data};
        ok_ = ok_ && module_.write(file_, &variable) != 0;
        written_ += ok_ ? 1 : 0;
    }

    const TraceletMatWriter& module_;
    TraceletMatFile* file_;
    bool ok_ = true;
    int written_ = 0;
};

// d1 .. d4 for the defined derived channels, computed from the words as the window computes them,
// with their titles and units.
void WriteDerived(MatWriter& writer, const ChannelTraces& traces,
                  const ExportDescription& description) {
    const DerivedChannels& derived = description.Derived;
    if (std::none_of(derived.begin(), derived.end(),
                     [](const DerivedChannel& channel) { return channel.Defined(); })) {
        return;
    }
    const auto count = static_cast<std::size_t>(traces.GetCount());
    std::array<std::vector<std::int16_t>, kChannelCount> words;
    std::array<const std::int16_t*, kChannelCount> columns{};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        words[c].resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            words[c][i] = traces[c].Sample(static_cast<std::int32_t>(i));
        }
        columns[c] = words[c].data();
    }
    std::array<std::vector<double>, kDerivedCount> values;
    std::array<double*, kDerivedCount> out{};
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if (derived[k].Defined()) {
            values[k].resize(count);
            out[k] = values[k].data();
        }
    }
    DerivedEvaluator(derived, description.Scalings).EvaluateBlock(columns, count, out);
    std::vector<QString> titles;
    std::vector<QString> units;
    for (std::size_t k = 0; k < kDerivedCount && writer.Ok(); ++k) {
        if (derived[k].Defined()) {
            writer.Column(QStringLiteral("d%1").arg(k + 1).toLatin1().constData(), values[k]);
            titles.push_back(DerivedTitle(derived, k));
            units.push_back(derived[k].Unit);
        }
    }
    writer.Texts("derived_titles", titles);
    writer.Texts("derived_units", units);
}

// Writes every variable; the number of top-level elements written goes to `elements`.
bool WriteVariables(const TraceletMatWriter& module, const std::filesystem::path& path,
                    const ChannelTraces& traces, const ExportDescription& description,
                    int& elements) {
    const ChannelConfigs& configs = description.Configs;
    const ChannelScalings& scalings = description.Scalings;
    const std::optional<double> periodSeconds = description.PeriodSeconds;
    TraceletMatFile* file = module.create(path.string().c_str());
    if (file == nullptr) {
        return false;
    }
    MatWriter writer(module, file);
    const auto count = static_cast<std::size_t>(traces.GetCount());

    std::vector<double> column(count);
    for (std::size_t i = 0; i < count; ++i) {
        column[i] = traces[0].GetDataX(static_cast<std::int32_t>(i));
    }
    writer.Column("x", column);
    if (periodSeconds) {
        for (double& x : column) {
            x *= *periodSeconds;
        }
        writer.Column("t", column);
    }

    std::vector<std::int16_t> words(count);
    for (std::size_t c = 0; c < kChannelCount && writer.Ok(); ++c) {
        const ChannelTrace& trace = traces[c];
        for (std::size_t i = 0; i < count; ++i) {
            words[i] = trace.Sample(static_cast<std::int32_t>(i));
            column[i] = scalings[c].Value(words[i]);
        }
        const QByteArray raw = QStringLiteral("ch%1").arg(c + 1).toLatin1();
        const QByteArray scaled = raw + "_value";
        writer.Column(raw.constData(), words);
        writer.Column(scaled.constData(), column);
    }
    WriteDerived(writer, traces, description);

    std::vector<QString> titles;
    std::vector<QString> units;
    std::vector<std::uint32_t> addresses;
    std::vector<double> enabled;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        titles.push_back(configs[c].Title);
        units.push_back(scalings[c].Unit);
        addresses.push_back(configs[c].Address);
        enabled.push_back(configs[c].Enabled != 0 ? 1.0 : 0.0);
    }
    writer.Texts("titles", titles);
    writer.Texts("units", units);
    writer.Row("addresses", addresses);
    writer.Row("enabled", enabled);
    if (periodSeconds) {
        writer.Scalar("period", *periodSeconds);
    }
    const bool written = writer.Ok();
    elements = writer.Written();
    // Closing flushes the last bytes; a full disk can show only here.
    return module.close(file) != 0 && written;
}

// matio counts a short write (a full disk, a file-size limit) as success, so the written file
// is checked: after the 128-byte header, top-level elements, each an 8-byte tag (type, byte
// count) and its bytes, must follow one another exactly up to the end, as many as were written.
bool ElementsComplete(const std::filesystem::path& path, int expectedElements) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                                  &std::fclose);
    if (!file) {
        return false;
    }
    constexpr long long kHeaderSize = 128;
    std::error_code error;
    const auto size = static_cast<long long>(std::filesystem::file_size(path, error));
    long long position = kHeaderSize;
    int elements = 0;
    while (!error && position < size) {
        std::uint32_t tag[2] = {};
        if (std::fseek(file.get(), static_cast<long>(position), SEEK_SET) != 0 ||
            std::fread(tag, sizeof tag, 1, file.get()) != 1) {
            return false;
        }
        position += static_cast<long long>(sizeof tag) + tag[1];
        ++elements;
    }
    return !error && position == size && elements == expectedElements;
}

// matio does not say why a write failed, but the failed write leaves the system's reason in
// errno. Only the reasons of a failed write count: other errno values may come from calls that
// did not matter.
QString WriteErrorLeftByMatio() {
    static constexpr int kWriteErrors[] = {ENOSPC, EFBIG, EIO,
#ifdef EDQUOT
                                           EDQUOT
#endif
    };
    const int error = errno;
    for (const int writeError : kWriteErrors) {
        if (error == writeError) {
            return SystemErrorText(error);
        }
    }
    return {};
}

}  // namespace

void WriteMatFile(SaveStream& output, const ChannelTraces& traces,
                  const ExportDescription& description) {
    const MatWriterModule module = LoadMatWriter();
    if (module.Writer == nullptr) {
        output.Writer().MarkFailed(module.Error);
        return;
    }
    // matio writes the temporary file by its name; the stream then renames it into place.
    errno = 0;
    int elements = 0;
    if (!WriteVariables(*module.Writer, output.TemporaryPath(), traces, description, elements) ||
        !ElementsComplete(output.TemporaryPath(), elements)) {
        output.Writer().MarkFailed(WriteErrorLeftByMatio());
    }
}

SaveResult SaveMatExport(const QString& path, const ChannelTraces& traces,
                         const ExportDescription& description) {
    SaveStream output(NativePath(path), path);
    SaveResult saved = output.Open();
    if (saved) {
        WriteMatFile(output, traces, description);
        saved = output.Commit();
    }
    return saved;
}

}  // namespace tracelet
