#include "common/QtUserDialogs.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// "label|patterns" pairs become the dialog's filters; a label that already ends in its patterns
// is shown once, not as "Data(*.dat) (*.dat)".
TEST(QtUserDialogsTest, FiltersShowEachPatternOnce) {
    const struct {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"Data(*.dat)|*.dat", "Data(*.dat)"},
        {"Data|*.dat", "Data (*.dat)"},
        {"Data(*.dat)|*.mdt", "Data(*.dat) (*.mdt)"},
        {"Data(*.dat)|*.dat|All|*", "Data(*.dat);;All (*)"},
        {"", ""},
    };
    for (const auto& filterCase : cases) {
        EXPECT_EQ(ToQtFilter(QString::fromLatin1(filterCase.filter)).toStdString(),
                  filterCase.shown)
            << filterCase.filter;
    }
}

}  // namespace
}  // namespace tracelet
