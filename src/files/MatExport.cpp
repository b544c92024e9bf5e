#include "MatExport.h"

#include "NativePath.h"
#include "RegularFile.h"
#include "SaveStream.h"

#include <matio.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace tracelet {

namespace {

struct MatCloser {
    void operator()(mat_t* file) const { Mat_Close(file); }
};
struct VariableFreer {
    void operator()(matvar_t* variable) const { Mat_VarFree(variable); }
};
using MatVariable = std::unique_ptr<matvar_t, VariableFreer>;

// Every variable points at buffers owned here; matio neither copies nor frees them (a cell's
// array of elements aside).
class MatWriter {
  public:
    explicit MatWriter(mat_t* file) : file_(file) {}

    bool Ok() const { return ok_; }
    int Written() const { return written_; }

    template <typename Value>
    void Column(const char* name, matio_classes kind, matio_types type,
                std::vector<Value>& values) {
        std::size_t dims[2] = {values.size(), 1};
        Write(MatVariable(
            Mat_VarCreate(name, kind, type, 2, dims, values.data(), MAT_F_DONT_COPY_DATA)));
    }

    void Row(const char* name, matio_classes kind, matio_types type, void* values,
             std::size_t count) {
        std::size_t dims[2] = {1, count};
        Write(MatVariable(Mat_VarCreate(name, kind, type, 2, dims, values, MAT_F_DONT_COPY_DATA)));
    }

    void Scalar(const char* name, double value) {
        Row(name, MAT_C_DOUBLE, MAT_T_DOUBLE, &value, 1);
    }

    // A 1 x n cell array of texts, each stored as UTF-16, MATLAB's own character type.
    void Texts(const char* name, std::vector<QString>& texts) {
        std::vector<matvar_t*> cells;
        for (QString& text : texts) {
            std::size_t dims[2] = {1, static_cast<std::size_t>(text.size())};
            cells.push_back(Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UINT16, 2, dims, text.data(),
                                          MAT_F_DONT_COPY_DATA));
        }
        std::size_t dims[2] = {1, cells.size()};
        // Copied, the array of elements belongs to the cell, which then frees the elements with
        // it (their texts stay ours); a cell that does not own its array frees nothing.
        Write(MatVariable(Mat_VarCreate(name, MAT_C_CELL, MAT_T_CELL, 2, dims, cells.data(), 0)));
    }

  private:
    void Write(MatVariable variable) {
        ok_ = ok_ && variable && Mat_VarWrite(file_, variable.get(), MAT_COMPRESSION_NONE) == 0;
        written_ += ok_ ? 1 : 0;
    }

    mat_t* file_;
    bool ok_ = true;
    int written_ = 0;
};

// Writes every variable; the number of top-level elements written goes to `elements`.
bool WriteVariables(const std::filesystem::path& path, const ChannelTraces& traces,
                    const ExportDescription& description, int& elements) {
    const ChannelConfigs& configs = description.Configs;
    const ChannelScalings& scalings = description.Scalings;
    const std::optional<double> periodSeconds = description.PeriodSeconds;
    std::unique_ptr<mat_t, MatCloser> file(
        Mat_CreateVer(path.string().c_str(), "Tracelet traces", MAT_FT_MAT5));
    if (!file) {
        return false;
    }
    MatWriter writer(file.get());
    const auto count = static_cast<std::size_t>(traces.GetCount());

    std::vector<double> column(count);
    for (std::size_t i = 0; i < count; ++i) {
        column[i] = traces[0].GetDataX(static_cast<std::int32_t>(i));
    }
    writer.Column("x", MAT_C_DOUBLE, MAT_T_DOUBLE, column);
    if (periodSeconds) {
        for (double& x : column) {
            x *= *periodSeconds;
        }
        writer.Column("t", MAT_C_DOUBLE, MAT_T_DOUBLE, column);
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
        writer.Column(raw.constData(), MAT_C_INT16, MAT_T_INT16, words);
        writer.Column(scaled.constData(), MAT_C_DOUBLE, MAT_T_DOUBLE, column);
    }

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
    writer.Row("addresses", MAT_C_UINT32, MAT_T_UINT32, addresses.data(), addresses.size());
    writer.Row("enabled", MAT_C_DOUBLE, MAT_T_DOUBLE, enabled.data(), enabled.size());
    if (periodSeconds) {
        writer.Scalar("period", *periodSeconds);
    }
    const bool written = writer.Ok();
    elements = writer.Written();
    // Closing flushes the last bytes; a full disk can show only here.
    return Mat_Close(file.release()) == 0 && written;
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
    // matio writes the temporary file by its name; the stream then renames it into place.
    errno = 0;
    int elements = 0;
    if (!WriteVariables(output.TemporaryPath(), traces, description, elements) ||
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
