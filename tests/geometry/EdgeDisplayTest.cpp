// The display character of an edge from the normals of its two faces.
#include <gtest/gtest.h>

#include "geometry/EdgeDisplay.h"

TEST(EdgeDisplay, CharacterFromTwoNormals)
{
    const struct {
        P3 left, right;
        char current, expected;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}, 'N', 'e'},
        {{0, 0, 2}, {0, 0, 1}, 'w', 'e'},
        // About 11 degrees, one of them an axis direction.
        {{0, 0, 1}, {0, 0.2, 1}, 'V', 'N'},
        // Both in the XZ plane, a few degrees apart.
        {{1, 0, 1}, {1, 0, 1.2}, 'V', 'h'},
        // About 44 degrees: the character stays unless it is 'h', and for
        // 'h' the z components change sign.
        {{1, 1, 1}, {1, 1, -0.2}, 'N', 'N'},
        {{1, 1, 1}, {1, 1, -0.2}, 'h', 'w'},
        // Shallow, in different principal planes: 'N'.
        {{0.1, 0, 1}, {0, 0.1, 1}, 'V', 'N'},
        // Shallow, in no principal plane, the y component changes sign.
        {{1, 0.05, 1}, {1, -0.05, 1.02}, 'V', 'w'},
        // Shallow, in no principal plane, no sign change.
        {{1, 1, 1}, {1, 1.1, 1}, 'V', 'h'},
        // 90 degrees keeps any character but 'h'.
        {{0, 0, 1}, {1, 0, 0}, 'a', 'a'},
        {{0, 0, 1}, {1, 0, 0}, 'h', 'N'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, EdgeDispChar(c.left, c.right, c.current))
            << c.left.x << "," << c.left.y << "," << c.left.z << " / " << c.right.x << "," << c.right.y << ","
            << c.right.z << " from " << c.current;
}
