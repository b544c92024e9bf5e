/*
 * Checks the rows ReadElfVariables builds from prebuilt fixtures. Each row gives the name of a
 * global, static, member or element with its type, size, kind, address, source line and const
 * flag. It also covers capping of large arrays, the symbol-table fallback, bit-fields, C++ scoped
 * names, untyped labels, relative source paths, and 32-bit and big-endian files. Rows are indexed
 * by name in a multimap. Only reports a failure unless a name appears exactly once. Read expects
 * neither an error nor a warning, and both checks are non-fatal, so the listing is still returned.
 */
#include "symbols/ElfVariables.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace tracelet {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(TRACELET_SYMBOL_FIXTURES) + "/" + name;
}

// The rows of a listing by name; a name listed twice keeps every row.
std::multimap<std::string, Variable> ByName(const ElfVariables& listing) {
    // A multimap, because a name such as flags can be listed more than once.
    std::multimap<std::string, Variable> rows;
    for (const Variable& variable : listing.Variables) {
        rows.emplace(variable.Name, variable);
    }
    return rows;
}

const Variable* Only(const std::multimap<std::string, Variable>& rows, const std::string& name) {
    // A non-fatal failure followed by nullptr, so callers skip the checks that need the row.
    if (rows.count(name) != 1) {
        ADD_FAILURE() << name << " is listed " << rows.count(name) << " times";
        return nullptr;
    }
    return &rows.find(name)->second;
}

ElfVariables Read(const std::string& fixture) {
    ElfVariables listing = ReadElfVariables(Fixture(fixture));
    EXPECT_EQ(listing.Error, "");
    EXPECT_EQ(listing.Warning, "");
    return listing;
}

struct Row {
    const char* name;
    const char* type;
    std::uint64_t size;
    ValueKind kind;
};

// Each row listed once, whole (no "more" count), with its type, size and kind.
template <typename Rows, std::size_t N>
void ExpectRows(const Rows& rows, const Row (&cases)[N]) {
    for (const Row& row : cases) {
        const Variable* variable = Only(rows, row.name);
        // Missing or duplicated names were already reported by Only.
        if (variable == nullptr) {
            continue;
        }
        EXPECT_EQ(variable->TypeName, row.type) << row.name;
        EXPECT_EQ(variable->Size, row.size) << row.name;
        EXPECT_EQ(variable->Kind, row.kind) << row.name;
        EXPECT_EQ(variable->MoreCount, 0u) << row.name;
    }
}

TEST(ElfVariables, ListsGlobalsStaticsMembersAndElementsWithTheirTypes) {
    const auto rows = ByName(Read("variables"));
    // Sizes follow from the element counts: adc 4 x 2 = 8, motors 3 x 4 = 12, matrix 2 x 3 x 2 =
    // 12.
    const Row cases[] = {
        {"temperature", "int16_t", 2, ValueKind::SignedInt},
        {"adc", "uint16_t[4]", 8, ValueKind::Other},
        {"adc[0]", "uint16_t", 2, ValueKind::UnsignedInt},
        {"adc[3]", "uint16_t", 2, ValueKind::UnsignedInt},
        {"position", "int32_t", 4, ValueKind::SignedInt},
        {"voltage", "float", 4, ValueKind::Float},
        {"gain", "q15_t", 2, ValueKind::SignedInt},
        {"mode", "enum mode", 4, ValueKind::UnsignedInt},
        {"state", "struct state", 20, ValueKind::Other},
        {"state.mode", "enum mode", 4, ValueKind::UnsignedInt},
        {"state.pid", "struct pid", 12, ValueKind::Other},
        {"state.pid.kp", "float", 4, ValueKind::Float},
        {"state.pid.integral", "int32_t", 4, ValueKind::SignedInt},
        {"state.setpoint", "q15_t", 2, ValueKind::SignedInt},
        {"word", "union word", 4, ValueKind::Other},
        {"word.whole", "uint32_t", 4, ValueKind::UnsignedInt},
        {"word.halves", "uint16_t[2]", 4, ValueKind::Other},
        {"word.halves[1]", "uint16_t", 2, ValueKind::UnsignedInt},
        {"motors", "struct motor[3]", 12, ValueKind::Other},
        {"motors[2]", "struct motor", 4, ValueKind::Other},
        {"motors[2].speed", "int16_t", 2, ValueKind::SignedInt},
        {"matrix", "uint16_t[2][3]", 12, ValueKind::Other},
        {"matrix[1]", "uint16_t[3]", 6, ValueKind::Other},
        {"matrix[1][2]", "uint16_t", 2, ValueKind::UnsignedInt},
        {"samples[999]", "int16_t", 2, ValueKind::SignedInt},
        {"TickCalls::calls", "uint16_t", 2, ValueKind::UnsignedInt},
        {"OtherFlags::flags", "uint8_t", 1, ValueKind::UnsignedInt},
    };
    ExpectRows(rows, cases);
    // Both units' file-scope statics, each once.
    EXPECT_EQ(rows.count("flags"), 2u);
}

TEST(ElfVariables, CapsALargeArrayWithOneRowForTheRest) {
    const auto rows = ByName(Read("variables"));
    // samples lists elements 0 to 999, then one "[...]" row: it starts 1000 x 2 = 2000 bytes in
    // and covers 1000 bytes, which is 500 more int16_t elements.
    EXPECT_EQ(rows.count("samples[1000]"), 0u);
    const Variable* samples = Only(rows, "samples");
    const Variable* rest = Only(rows, "samples[...]");
    ASSERT_TRUE(samples != nullptr && rest != nullptr);
    EXPECT_EQ(rest->MoreCount, 500u);
    EXPECT_EQ(rest->TypeName, "... 500 more");
    EXPECT_EQ(rest->Address, samples->Address + 2000);
    EXPECT_EQ(rest->Size, 1000u);
}

// The fixture prints where its variables are, so the addresses are checked against the program
// itself rather than against another reading of the same file.
TEST(ElfVariables, AddressesAreWhereTheProgramFindsItsVariables) {
    QProcess program;
    // Runs the fixture itself; each line it prints is a name and a hexadecimal address, separated
    // by one space.
    program.start(QString::fromStdString(Fixture("variables")), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    const QStringList lines =
        QString::fromLatin1(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 20);

    const auto rows = ByName(Read("variables"));
    for (const QString& line : lines) {
        const QStringList parts = line.split(u' ');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        const std::string name = parts[0].toStdString();
        bool ok = false;
        const std::uint64_t address = parts[1].toULongLong(&ok, 16);
        ASSERT_TRUE(ok) << line.toStdString();
        // Every address listed under the name, since a duplicated name only needs to match one of
        // its rows.
        std::set<std::uint64_t> listed;
        for (auto [at, end] = rows.equal_range(name); at != end; ++at) {
            listed.insert(at->second.Address);
        }
        EXPECT_TRUE(listed.contains(address)) << name << " at " << std::hex << address;
    }
}

TEST(ElfVariables, SourceIsTheLineOfTheDefinition) {
    std::ifstream source(std::string(TRACELET_SYMBOL_FIXTURE_SOURCES) + "/variables.c");
    std::string text;
    int line = 0;
    int definition = 0;
    // Stops at the first line that matches, giving the 1-based line number of the definition.
    while (std::getline(source, text) && definition == 0) {
        ++line;
        if (text == "int16_t temperature = -5;") {
            definition = line;
        }
    }
    ASSERT_GT(definition, 0);
    const auto rows = ByName(Read("variables"));
    const Variable* temperature = Only(rows, "temperature");
    const Variable* state = Only(rows, "state");
    const Variable* member = Only(rows, "state.pid.kp");
    ASSERT_TRUE(temperature && state && member);
    EXPECT_TRUE(temperature->Source.ends_with("/variables.c:" + std::to_string(definition)))
        << temperature->Source;
    // A member tells where its variable is defined.
    EXPECT_EQ(member->Source, state->Source);
    const Variable* scoped = Only(rows, "OtherFlags::flags");
    ASSERT_NE(scoped, nullptr);
    EXPECT_NE(scoped->Source.find("second_unit.c:"), std::string::npos) << scoped->Source;
}

// Without debug info the symbol table stands in: the same objects at the same addresses with the
// same sizes, but no types and no members.
TEST(ElfVariables, WithoutDebugInfoTheSymbolTableGivesTheSameAddressesAndSizes) {
    const ElfVariables full = Read("variables");
    const auto withDebugInfo = ByName(full);
    const auto symbols = ByName(Read("variables_nodebug"));
    for (const char* name : {"temperature", "adc", "position", "voltage", "gain", "mode", "state",
                             "word", "motors", "matrix", "samples"}) {
        const Variable* symbol = Only(symbols, name);
        const Variable* described = Only(withDebugInfo, name);
        ASSERT_TRUE(symbol != nullptr && described != nullptr) << name;
        EXPECT_EQ(symbol->Address, described->Address) << name;
        EXPECT_EQ(symbol->Size, described->Size) << name;
        EXPECT_EQ(symbol->TypeName, "unknown") << name;
        EXPECT_EQ(symbol->Source, "") << name;
    }
    // Without debug info, no members or elements are listed.
    EXPECT_EQ(symbols.count("state.pid"), 0u);
    EXPECT_EQ(symbols.count("adc[0]"), 0u);
    // Every object of the symbol table is in the full listing too, at the same place.
    std::set<std::pair<std::uint64_t, std::uint64_t>> places;
    for (const Variable& variable : full.Variables) {
        places.insert({variable.Address, variable.Size});
    }
    for (const auto& [name, symbol] : symbols) {
        EXPECT_TRUE(places.contains({symbol.Address, symbol.Size})) << name;
    }
}

// A bit-field is its own row: the byte that holds its first bit, the bytes it spans, and its
// width and first bit in the type; never its storage unit's whole int.
TEST(ElfVariables, BitFieldsAreListedWithTheirPositionAndWidth) {
    // The same expectations must hold for both fixtures.
    for (const char* file : {"hard_cases", "hard_cases_dwarf4"}) {
        SCOPED_TRACE(file);
        const ElfVariables listing = ReadElfVariables(Fixture(file));
        EXPECT_EQ(listing.Error, "");
        const auto rows = ByName(listing);
        const Variable* bf = Only(rows, "bf");
        const Variable* across = Only(rows, "across");
        ASSERT_TRUE(bf != nullptr && across != nullptr);
        struct Field {
            const char* name;
            std::uint64_t offset;
            std::uint64_t size;
            const char* type;
            ValueKind kind;
            int bitSize;
            int bitOffset;
        };
        // Sizes span the bytes touched. For example, across.high is 8 bits starting at bit 4 of
        // byte 1, which covers bits 4 to 11 of that byte, so 2 bytes. bf.full is no bit-field, so
        // both its bit values are 0.
        const Field cases[] = {
            {"bf.a", 0, 1, "unsigned int:3 at bit 0", ValueKind::UnsignedInt, 3, 0},
            {"bf.b", 0, 1, "unsigned int:5 at bit 3", ValueKind::UnsignedInt, 5, 3},
            {"bf.c", 1, 1, "int:8 at bit 0", ValueKind::SignedInt, 8, 0},
            {"bf.full", 2, 2, "uint16_t", ValueKind::UnsignedInt, 0, 0},
            {"across.low", 0, 2, "unsigned int:12 at bit 0", ValueKind::UnsignedInt, 12, 0},
            {"across.high", 1, 2, "unsigned int:8 at bit 4", ValueKind::UnsignedInt, 8, 4},
        };
        for (const Field& field : cases) {
            const Variable* row = Only(rows, field.name);
            if (row == nullptr) {
                continue;
            }
            // The parent is picked by the first letter: names starting "bf." belong to bf,
            // "across." to across.
            const Variable* parent = field.name[0] == 'b' ? bf : across;
            EXPECT_EQ(row->Address, parent->Address + field.offset) << field.name;
            EXPECT_EQ(row->Size, field.size) << field.name;
            EXPECT_EQ(row->TypeName, field.type) << field.name;
            EXPECT_EQ(row->Kind, field.kind) << field.name;
            EXPECT_EQ(row->BitSize, field.bitSize) << field.name;
            EXPECT_EQ(row->BitOffset, field.bitOffset) << field.name;
        }
    }
}

// A write to a const variable is asked about first: the listing knows which are, through
// typedefs and down to the members and elements of something const.
TEST(ElfVariables, ConstIsKnownDownToMembersAndElements) {
    const struct {
        const char* name;
        bool isConst;
    } cases[] = {
        {"limit", true},          {"calibration", true},    {"table", true},
        {"table.max", true},      {"table.steps[1]", true}, {"mixed", false},
        {"mixed.value", false},   {"mixed.fixed", true},    {"plain", false},
        {"limit_pointer", false},
    };
    const auto rows = ByName(Read("const_values"));
    for (const auto& c : cases) {
        // A missing row was already reported by Only, so its const check is skipped.
        if (const Variable* row = Only(rows, c.name)) {
            EXPECT_EQ(row->Const, c.isConst) << c.name;
        }
    }
}

TEST(ElfVariables, CppNamesCarryTheirNamespacesAndClasses) {
    const auto rows = ByName(Read("cpp_names"));
    const Row cases[] = {
        {"motor::speed", "int16_t", 2, ValueKind::SignedInt},
        {"motor::inner::depth", "int16_t", 2, ValueKind::SignedInt},
        {"Ctl::gain", "int16_t", 2, ValueKind::SignedInt},
        {"Ctl::Tick::calls", "int16_t", 2, ValueKind::SignedInt},
        {"Buf<4>::data", "int16_t[4]", 8, ValueKind::Other},
        {"Buf<4>::data[3]", "int16_t", 2, ValueKind::SignedInt},
        {"(anonymous namespace)::hidden", "int16_t", 2, ValueKind::SignedInt},
    };
    ExpectRows(rows, cases);
    // Only the qualified names may appear, never the bare ones.
    for (const char* bare : {"speed", "gain", "data", "calls", "hidden"}) {
        EXPECT_EQ(rows.count(bare), 0u) << bare;
    }
}

// Labels without a type in data and bss sections, as assembly code and unoptimised builds of
// some compilers leave them, are variables too when there is no debug info.
TEST(ElfVariables, UntypedLocalLabelsInDataAndBssAreListed) {
    // Both with and without debug info, the labels are listed with type "unknown".
    for (const char* file : {"hard_cases", "hard_cases_nodebug"}) {
        const auto rows = ByName(ReadElfVariables(Fixture(file)));
        for (const char* name : {"label_in_data", "label_in_bss"}) {
            const Variable* label = Only(rows, name);
            ASSERT_NE(label, nullptr) << file << " " << name;
            EXPECT_EQ(label->TypeName, "unknown");
        }
        // main is a function, not a variable, so it must not be listed.
        EXPECT_EQ(rows.count("main"), 0u) << file;
    }
}

// The ELF file that ships for DEMO names its source relative to the source tree, so a user
// never sees a folder of the machine that built it.
TEST(ElfVariables, TheDemoFileNamesItsSourcesRelatively) {
    const ElfVariables listing = Read("demo_map");
    ASSERT_FALSE(listing.Variables.empty());
    // Every row, members included, must name the source relative to the tree.
    for (const Variable& variable : listing.Variables) {
        EXPECT_TRUE(variable.Source.starts_with("src/target/demo_memory_map.c:"))
            << variable.Name << " " << variable.Source;
    }
}

TEST(ElfVariables, ReadsThirtyTwoBitFilesOfEitherByteOrder) {
    // layout32 is always checked; the big-endian file only when the build macro says it exists.
    std::vector<std::string> files{"layout32"};
    if (TRACELET_HAVE_BIG_ENDIAN_FIXTURE) {
        files.push_back("layout_big_endian");
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto rows = ByName(Read(file));
        const Variable* gain = Only(rows, "gain");
        const Variable* adc = Only(rows, "adc");
        const Variable* adc3 = Only(rows, "adc[3]");
        const Variable* pid = Only(rows, "pid");
        const Variable* integral = Only(rows, "pid.integral");
        ASSERT_TRUE(gain && adc && adc3 && pid && integral);
        EXPECT_EQ(gain->TypeName, "q15_t");
        EXPECT_EQ(gain->Kind, ValueKind::SignedInt);
        // adc[3] is 3 x 2 = 6 bytes in; integral is the second 4-byte half of the 8-byte pid.
        EXPECT_EQ(adc3->Address, adc->Address + 6);
        EXPECT_EQ(pid->Size, 8u);
        EXPECT_EQ(integral->Address, pid->Address + 4);
        EXPECT_EQ(integral->TypeName, "int32_t");
        // Reads the file a second time, only for its byte-order flag.
        EXPECT_EQ(ReadElfVariables(Fixture(file)).BigEndian, file == "layout_big_endian");
    }
    if (!TRACELET_HAVE_BIG_ENDIAN_FIXTURE) {
        // Placed after the loop so layout32 is still checked; the test is then reported as
        // skipped.
        GTEST_SKIP() << "no arm-none-eabi-gcc: the big-endian file was not built";
    }
}

}  // namespace
}  // namespace tracelet
