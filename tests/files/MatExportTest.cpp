/*
 * Reads files written by SaveMatExport back through matio and checks variable names, shapes,
 * classes and values. MatFile opens the file read-only and closes it on destruction. Its Read
 * returns an owning pointer freed with Mat_VarFree, or null when the name is absent. At and Text
 * index into a variable's raw data as numbers or as UTF-16 cell strings. The tests cover channel
 * columns, per-channel metadata, derived channels and an export with no points and no period.
 */
#include "files/MatExport.h"

#include "FileTestHelpers.h"

#include <QTemporaryDir>

#include <matio.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tracelet {
namespace {

// The handle is null when the open fails, so each test asserts on it before reading, and the
// destructor skips Mat_Close in that case.
struct MatFile {
    explicit MatFile(const QString& path)
        : handle(Mat_Open(path.toLocal8Bit().constData(), MAT_ACC_RDONLY)) {}
    ~MatFile() {
        if (handle != nullptr) {
            Mat_Close(handle);
        }
    }
    // The variable read whole, or nullptr when the file has none of that name.
    std::unique_ptr<matvar_t, decltype(&Mat_VarFree)> Read(const char* name) const {
        return {Mat_VarRead(handle, name), &Mat_VarFree};
    }
    mat_t* handle;
};

// At casts the raw data buffer to Value, so the caller must name the class the variable was
// written with: int16 for raw words, double for values and time, uint32 for addresses.
template <typename Value>
Value At(const matvar_t& variable, std::size_t index) {
    return static_cast<const Value*>(variable.data)[index];
}

// Takes element index of a cell array and reads dims[1] UTF-16 units, a 1 × n character row;
// const_cast is needed because Mat_VarGetCell takes a non-const pointer.
QString Text(const matvar_t& cell, std::size_t index) {
    const matvar_t* text = Mat_VarGetCell(const_cast<matvar_t*>(&cell), static_cast<int>(index));
    return QString::fromUtf16(static_cast<const char16_t*>(text->data),
                              static_cast<qsizetype>(text->dims[1]));
}

// Read back through the same library MATLAB users' scripts rely on: names, shapes, raw words,
// engineering values, time, titles, units, addresses and the period.
TEST(MatExportTest, EveryVariableReadsBackWithItsValues) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    // Channel index 1 (CH2) starts at the lowest int16, -32768, and climbs by one; the others are
    // 1000 * i. X runs from 100 to 104.
    FillTraces(*traces, 5, 100, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(c == 1 ? -32768 + i : 1000 * i);
    });
    ExportDescription description;
    description.Configs[0].Title = QStringLiteral("Sine");
    description.Configs[0].Address = 0x20000000;
    description.Configs[1].Enabled = 0;
    // Read unsigned, CH2's word -32768 + i is 32768 + i, so with gain 0.5 point 0 gives 16384.0.
    description.Scalings[1].Signed = false;
    description.Scalings[1].Gain = 0.5;
    description.Scalings[1].Unit = QStringLiteral("\u00b5A");
    // Time is x times the period: point 2 gives 102 * 0.001 = 0.102 s.
    description.PeriodSeconds = 0.001;
    const QString path = dir.filePath("run.mat");

    ASSERT_TRUE(SaveMatExport(path, *traces, description));

    const MatFile file(path);
    ASSERT_NE(file.handle, nullptr);
    const auto x = file.Read("x");
    const auto t = file.Read("t");
    const auto raw = file.Read("ch2");
    const auto scaled = file.Read("ch2_value");
    ASSERT_TRUE(x && t && raw && scaled);
    // x is written as a 5 × 1 column.
    EXPECT_EQ(x->dims[0], 5u);
    EXPECT_EQ(x->dims[1], 1u);
    EXPECT_EQ(raw->class_type, MAT_C_INT16);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(At<double>(*x, i), 100.0 + i);
        EXPECT_DOUBLE_EQ(At<double>(*t, i), (100.0 + i) * 0.001);
        EXPECT_EQ(At<std::int16_t>(*raw, i), -32768 + static_cast<int>(i));
        EXPECT_EQ(At<double>(*scaled, i), 0.5 * (32768.0 + i)) << "unsigned word, gain 0.5";
    }
    const auto plain = file.Read("ch3_value");
    ASSERT_TRUE(plain);
    // CH3 keeps the default scaling, so its value at point 4 is the raw 4000.
    EXPECT_EQ(At<double>(*plain, 4), 4000.0);

    const auto titles = file.Read("titles");
    const auto units = file.Read("units");
    const auto addresses = file.Read("addresses");
    const auto enabled = file.Read("enabled");
    const auto period = file.Read("period");
    ASSERT_TRUE(titles && units && addresses && enabled && period);
    EXPECT_EQ(Text(*titles, 0), "Sine");
    // A channel given no title reads back under its default name.
    EXPECT_EQ(Text(*titles, 3), "CH4");
    EXPECT_EQ(Text(*units, 1), "\u00b5A");
    EXPECT_EQ(Text(*units, 0), "");
    EXPECT_EQ(At<std::uint32_t>(*addresses, 0), 0x20000000u);
    // The enabled flags are stored as doubles 1 and 0.
    EXPECT_EQ(At<double>(*enabled, 0), 1.0);
    EXPECT_EQ(At<double>(*enabled, 1), 0.0);
    EXPECT_EQ(At<double>(*period, 0), 0.001);
}

// Defined derived channels come as d<k> columns with their titles and units; none defined, none
// written.
TEST(MatExportTest, DerivedChannelsAreColumnsOfTheirOwn) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    // CH1 low and CH2 high word of an int32: 65536 * i + 5.
    FillTraces(*traces, 3, 0, [](std::int64_t i, std::size_t c) {
        // The low word is a fixed 5 and the high word is i, so point 2 gives 65536 * 2 + 5 =
        // 131077.
        return static_cast<std::int16_t>(c == 0 ? 5 : c == 1 ? i : 0);
    });
    ExportDescription description;
    // Derived index 2 is written as d3, since column names count from 1; d1 is not defined and so
    // is absent.
    description.Derived[2].Kind = DerivedKind::WordPair;
    description.Derived[2].Title = QStringLiteral("Position");
    description.Derived[2].Unit = QStringLiteral("counts");
    const QString path = dir.filePath("derived.mat");

    ASSERT_TRUE(SaveMatExport(path, *traces, description));

    const MatFile file(path);
    ASSERT_NE(file.handle, nullptr);
    const auto position = file.Read("d3");
    const auto titles = file.Read("derived_titles");
    const auto units = file.Read("derived_units");
    ASSERT_TRUE(position && titles && units);
    EXPECT_FALSE(file.Read("d1"));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(At<double>(*position, i), 65536.0 * static_cast<double>(i) + 5.0);
    }
    // Position is element 0 of derived_titles even though its column is d3.
    EXPECT_EQ(Text(*titles, 0), "Position");
    EXPECT_EQ(Text(*units, 0), "counts");

    const QString plain = dir.filePath("plain.mat");
    // A default description defines no derived channel, so no derived_titles variable is written.
    ASSERT_TRUE(SaveMatExport(plain, *traces, ExportDescription{}));
    EXPECT_FALSE(MatFile(plain).Read("derived_titles"));
}

// Without a period there is no time to give: neither t nor period is written.
TEST(MatExportTest, NoPeriodNoTime) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    const QString path = dir.filePath("empty.mat");

    // The save succeeds with no points at all; x is still written, with zero rows.
    ASSERT_TRUE(SaveMatExport(path, *traces, ExportDescription{}));

    const MatFile file(path);
    ASSERT_NE(file.handle, nullptr);
    EXPECT_FALSE(file.Read("t"));
    EXPECT_FALSE(file.Read("period"));
    const auto x = file.Read("x");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->dims[0], 0u);
}

}  // namespace
}  // namespace tracelet
