/*
 * Checks that resize_edge maps a point in a width by height client area to the edge or corner
 * whose resize band holds it, or to no edge at all for points inside the band.
 */
#include "shell/resize_border.hpp"

#include <gtest/gtest.h>

namespace vantrel::shell {
namespace {

TEST(ResizeBorder, EdgesAndCornersOfTheBand) {
    struct Case {
        double x;
        double y;
        std::optional<GdkWindowEdge> edge;
    };
    // A 1040 x 720 client area with a 5 px band.
    for (const Case& c :
         {Case{0, 0, GDK_WINDOW_EDGE_NORTH_WEST}, Case{1039, 0, GDK_WINDOW_EDGE_NORTH_EAST},
          Case{0, 719, GDK_WINDOW_EDGE_SOUTH_WEST}, Case{1039, 719, GDK_WINDOW_EDGE_SOUTH_EAST},
          Case{500, 4.9, GDK_WINDOW_EDGE_NORTH}, Case{500, 715, GDK_WINDOW_EDGE_SOUTH},
          Case{2, 300, GDK_WINDOW_EDGE_WEST}, Case{1035, 300, GDK_WINDOW_EDGE_EAST},
          Case{5, 5, std::nullopt}, Case{1034.9, 714.9, std::nullopt},
          Case{500, 24, std::nullopt}}) {
        // The cases pin down the band's bounds: y 4.9, y 715 and x 1035 fall in it, while 5 and
        // 1034.9 stay outside it.
        EXPECT_EQ(resize_edge(c.x, c.y, 1040, 720), c.edge) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace vantrel::shell
