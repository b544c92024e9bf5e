#include "plot/GridRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tracelet {
namespace {

// The background rows drawn as text: '#' for a grid dot, '.' for background.
std::string Picture(const GridRows& grid, int width) {
    std::string picture;
    for (int row = grid.Top(); row <= grid.Bottom(); ++row) {
        for (int i = 0; i < width; ++i) {
            picture += grid.Row(row)[i] == 1u ? '#' : '.';
        }
        picture += '\n';
    }
    return picture;
}

// Grid lines dotted on every other pixel, starting with a gap at the area's edge; at a dot size
// of 2 every dot, gap and line is twice as large, the same grid at twice the pixels.
TEST(GridRows, DotsAndGapsOfTheGivenSize) {
    struct Case {
        int dot;
        std::vector<int> columns, rows;  // outside the area: ignored
        int height;
        const char* picture;
    };
    const Case cases[] = {
        {1,
         {13, 99},
         {12, -5},
         6,
         "..........\n"
         "...#......\n"
         ".#.#.#.#.#\n"
         "...#......\n"
         "..........\n"
         "...#......\n"},
        {2,
         {13},
         {12},
         8,
         "..........\n"
         "..........\n"
         "..###.##..\n"
         "..###.##..\n"
         "..........\n"
         "..........\n"
         "...##.....\n"
         "...##.....\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dot);
        GridRows grid;
        grid.Build(QRect(10, 10, 10, c.height), c.columns, c.rows, c.dot, 0u, 1u);
        EXPECT_EQ(Picture(grid, 10), c.picture);
    }
}

}  // namespace
}  // namespace tracelet
