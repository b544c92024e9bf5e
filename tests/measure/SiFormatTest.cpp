#include "measure/SiFormat.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(SiFormatTest, ReadoutsTakeThePrefixOfTheirSize) {
    const struct {
        double value;
        const char* unit;
        const char* text;
    } cases[] = {
        {0.0125, "s", "12.5 ms"},    {1e-6, "s", "1 \u00b5s"}, {80.0, "Hz", "80 Hz"},
        {1234.6, "Hz", "1.235 kHz"}, {-0.002, "s", "-2 ms"},   {0.0, "s", "0 s"},
        {2.5e-13, "s", "0.25 ps"},   {1.5e6, "", "1.5 M"},     {42.0, "", "42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSi(c.value, QString::fromUtf8(c.unit)).toStdString(), c.text) << c.value;
    }
}

// A cursor time tells its sample from the neighbours at any time and period: an hour into a run
// sampled every microsecond, or 12 s into one sampled every millisecond.
TEST(SiFormatTest, CursorTimesTellAdjacentSamplesApart) {
    const struct {
        double seconds;
        double step;
        const char* text;
    } cases[] = {
        {12.345, 1e-3, "12.345 s"},
        {3600.000001, 1e-6, "3600.000001 s"},
        {250.5e-6, 5e-7, "250.5 \u00b5s"},
        {0.0, 1e-3, "0 ms"},
        {7.0 / 3000.0, 1.0 / 3000.0, "2.3 ms"},  // next: 2.7 ms
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTime(c.seconds, c.step).toStdString(), c.text) << c.seconds;
    }
    for (const double period : {1e-9, 62.5e-6, 1.0 / 3000.0, 1e-3, 0.1, 3600.0}) {
        for (const double sample : {1.0, 999.0, 123456.0, 3.6e9, 4294967295.0}) {
            EXPECT_NE(FormatTime(sample * period, period),
                      FormatTime((sample + 1) * period, period))
                << "sample " << sample << " of " << period << " s";
        }
    }
}

// Ticks from nanoseconds to hours: one prefix per axis, decimals only where the step needs them.
TEST(SiFormatTest, TimeTicksFromNanosecondsToHours) {
    const struct {
        double seconds;
        double step;
        const char* text;
    } cases[] = {
        {5e-9, 1e-9, "5 ns"},          {2.5e-6, 5e-7, "2.5 \u00b5s"}, {1.5e-3, 5e-4, "1.5 ms"},
        {2e-3, 5e-4, "2.0 ms"},        {0.2, 0.1, "0.2 s"},           {0.0, 0.1, "0.0 s"},
        {-1e-17, 0.1, "0.0 s"},        {0.3, 0.05, "300 ms"},         {12.0, 2.0, "12 s"},
        {50.0, 10.0, "50 s"},          {3900.0, 300.0, "1:05:00"},    {-120.0, 60.0, "-0:02:00"},
        {90000.0, 7200.0, "25:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeTickLabel(c.seconds, c.step).toStdString(), c.text)
            << c.seconds << " step " << c.step;
    }
}

}  // namespace
}  // namespace tracelet
