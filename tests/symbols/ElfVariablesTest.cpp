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
    std::multimap<std::string, Variable> rows;
    for (const Variable& variable : listing.Variables) {
        rows.emplace(variable.Name, variable);
    }
    return rows;
}

const Variable* Only(const std::multimap<std::string, Variable>& rows, const std::string& name) {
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

TEST(ElfVariables, ListsGlobalsStaticsMembersAndElementsWithTheirTypes) {
    const auto rows = ByName(Read("variables"));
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
    for (const Row& row : cases) {
        const Variable* variable = Only(rows, row.name);
        if (variable == nullptr) {
            continue;
        }
        EXPECT_EQ(variable->TypeName, row.type) << row.name;
        EXPECT_EQ(variable->Size, row.size) << row.name;
        EXPECT_EQ(variable->Kind, row.kind) << row.name;
        EXPECT_EQ(variable->MoreCount, 0u) << row.name;
    }
    // Both units' file-scope statics, each once.
    EXPECT_EQ(rows.count("flags"), 2u);
}

TEST(ElfVariables, CapsALargeArrayWithOneRowForTheRest) {
    const auto rows = ByName(Read("variables"));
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

TEST(ElfVariables, ReadsThirtyTwoBitFilesOfEitherByteOrder) {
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
        EXPECT_EQ(adc3->Address, adc->Address + 6);
        EXPECT_EQ(pid->Size, 8u);
        EXPECT_EQ(integral->Address, pid->Address + 4);
        EXPECT_EQ(integral->TypeName, "int32_t");
    }
    if (!TRACELET_HAVE_BIG_ENDIAN_FIXTURE) {
        GTEST_SKIP() << "no arm-none-eabi-gcc: the big-endian file was not built";
    }
}

}  // namespace
}  // namespace tracelet
