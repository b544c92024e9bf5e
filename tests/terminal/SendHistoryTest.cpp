#include "terminal/SendHistory.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

SendInput Hex(const char* text, bool crc = false) {
    return {QString::fromLatin1(text), SendFormat::Hex, crc};
}

std::vector<QString> Labels(const SendHistory& history) {
    std::vector<QString> labels;
    for (const SendInput& entry : history.Entries()) {
        labels.push_back(SendInputLabel(entry));
    }
    return labels;
}

TEST(SendHistoryTest, KeepsTheLastDistinctInputsNewestFirst) {
    SendHistory history;
    history.Add(Hex("01"));
    history.Add(Hex("02"));
    history.Add({QStringLiteral("AT\n"), SendFormat::Text, false});
    history.Add(Hex(""));  // sends nothing, so it is not kept
    // The same text with another format or CRC choice is another entry.
    history.Add({QStringLiteral("01"), SendFormat::Text, false});
    history.Add(Hex("01", true));
    // Sending one again moves it to the front instead of repeating it.
    history.Add(Hex("02"));
    EXPECT_EQ(Labels(history),
              (std::vector<QString>{"HEX 02", "HEX 01  +CRC16", "TXT 01", "TXT AT\\n", "HEX 01"}));

    for (int i = 0; i < 60; ++i) {
        history.Add(Hex(QByteArray::number(i).constData()));
    }
    ASSERT_EQ(history.Entries().size(), SendHistory::kCapacity);
    EXPECT_EQ(history.Entries().front(), Hex("59"));
    EXPECT_EQ(history.Entries().back(), Hex("10"));

    // From a file: empty and repeated entries dropped, at most the capacity kept.
    std::vector<SendInput> read{Hex("A"), Hex(""), Hex("B"), Hex("A")};
    for (int i = 0; i < 60; ++i) {
        read.push_back(Hex(QByteArray::number(100 + i).constData()));
    }
    history.SetEntries(read);
    ASSERT_EQ(history.Entries().size(), SendHistory::kCapacity);
    EXPECT_EQ(history.Entries()[0], Hex("A"));
    EXPECT_EQ(history.Entries()[1], Hex("B"));
    EXPECT_EQ(history.Entries()[2], Hex("100"));
}

TEST(SendHistoryTest, BrowsingWalksOlderAndBackToWhatWasTyped) {
    SendHistory history;
    const SendInput draft{QStringLiteral("half typed"), SendFormat::Text, true};
    EXPECT_FALSE(history.Older(draft)) << "nothing sent yet";
    EXPECT_FALSE(history.Newer());

    history.Add(Hex("01"));
    history.Add(Hex("02"));
    history.Add(Hex("03"));
    struct Step {
        bool older;
        std::optional<SendInput> shown;
    };
    const Step steps[] = {
        {false, std::nullopt},  // not browsing: Down does nothing
        {true, Hex("03")},     {true, Hex("02")},
        {true, Hex("01")},     {true, std::nullopt},  // the oldest stays
        {false, Hex("02")},    {false, Hex("03")},
        {false, draft},  // past the newest: what was typed before browsing
        {false, std::nullopt}, {true, Hex("03")},
    };
    int index = 0;
    for (const Step& step : steps) {
        // Browsing begins with the draft in the box; what the box holds later (the entries
        // shown) does not replace it.
        const SendInput inBox = index == 1 ? draft : Hex("shown");
        const std::optional<SendInput> shown = step.older ? history.Older(inBox) : history.Newer();
        EXPECT_EQ(shown, step.shown) << "step " << index;
        ++index;
    }

    // Sending ends browsing: Up starts again from the newest.
    history.Add(Hex("04"));
    EXPECT_EQ(history.Older(draft), Hex("04"));
}

}  // namespace
}  // namespace tracelet
