/*
 * Checks the 3MF reader against lib3mf as a second, independent reading of the same packages. Each
 * case's body is wrapped by Model in the core namespace, packed by CorePackage and read from one
 * path by both sides: Lib3mfPlacedCorners fills lib3mf's placed corners, and the reader's sets are
 * flattened to corners through their faces. The two lists are compared position by position, so
 * the order of items, components and triangles must agree as well as the points.
 */
#include <gtest/gtest.h>

#include "platform/SysPath.h"
#include "tests/xmlformats/Lib3mfPeer.h"
#include "tests/xmlformats/ThreeMFFixtures.h"
#include "xmlformats/ThreeMFRead.h"

using namespace threemf_test;

namespace {

// Core packages that keep the core rules: lib3mf and the reader place the
// same triangles at the same points.
TEST(ThreeMFPeer, Lib3mfPlacesTheSameTriangles)
{
    const std::string mesh2 = "<mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"2\" y=\"0\" z=\"0\"/>"
                              "<vertex x=\"0\" y=\"2\" z=\"0\"/><vertex x=\"0\" y=\"0\" z=\"2\"/></vertices><triangles>"
                              "<triangle v1=\"0\" v2=\"2\" v3=\"1\"/><triangle v1=\"0\" v2=\"1\" v3=\"3\"/>"
                              "<triangle v1=\"1\" v2=\"2\" v3=\"3\"/><triangle v1=\"0\" v2=\"3\" v3=\"2\"/>"
                              "</triangles></mesh>";
    // A transform lists the three rows of its linear part, then the translation, and applies to
    // row vectors. In components.3mf vertex (2, 0, 0) goes through object 2's first component to
    // (3, 2, 3), through object 3's component to (11.5, 1, 1.5) and through the item to (11.5, 1,
    // 8.5). In items.3mf no item names object 2, so it must add no corners.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"one.3mf", "<resources><object id=\"1\" type=\"model\">" + mesh2 +
                        "</object></resources><build><item objectid=\"1\"/></build>"},
        {"items.3mf", "<resources><object id=\"1\" type=\"model\">" + mesh2 +
                          "</object><object id=\"2\" type=\"model\">" + TriangleMesh(50) +
                          "</object></resources><build><item objectid=\"1\" transform=\"0 1 0 -1 0 0 0 0 1 3 4 5\"/>"
                          "<item objectid=\"1\" transform=\"2 0 0 0 2 0 0 0 2 0 0 -1\"/></build>"},
        {"components.3mf",
         "<resources><object id=\"1\" type=\"model\">" + mesh2 +
             "</object><object id=\"2\" type=\"model\"><components>"
             "<component objectid=\"1\" transform=\"1 0 0 0 0 1 0 -1 0 1 2 3\"/><component objectid=\"1\"/>"
             "</components></object><object id=\"3\" type=\"model\"><components>"
             "<component objectid=\"2\" transform=\"0.5 0 0 0 0.5 0 0 0 0.5 10 0 0\"/></components></object>"
             "</resources><build><item objectid=\"3\" transform=\"1 0 0 0 1 0 0 0 1 0 0 7\"/></build>"},
    };
    PackageParts parts;
    for (const auto& c : cases) {
        const std::wstring pkg = parts.CorePackage(c.name, Model(c.body));
        std::vector<std::array<double, 3>> peer;
        ASSERT_TRUE(Lib3mfPlacedCorners(ToSysPath(pkg), peer)) << c.name;
        const GonsA ours = GonsA_From3MF(pkg.c_str());
        std::vector<Vector3<double>> corners;
        for (const Gons1& s : ours)
            for (size_t f = 0; f < s.Faces().size(); ++f)
                for (const GonsCorner& k : s.Faces()[f])
                    corners.push_back(s.Points()[size_t(k.x)]);
        // The counts must match before the loop indexes both lists with i.
        ASSERT_EQ(peer.size(), corners.size()) << c.name;
        for (size_t i = 0; i < peer.size(); ++i) {
            EXPECT_NEAR(peer[i][0], corners[i].x, 1e-5) << c.name << " corner " << i;
            EXPECT_NEAR(peer[i][1], corners[i].y, 1e-5) << c.name << " corner " << i;
            EXPECT_NEAR(peer[i][2], corners[i].z, 1e-5) << c.name << " corner " << i;
        }
    }
}

} // namespace
