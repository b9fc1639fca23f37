// Lines registered from the filled outline faces: the open chain of each
// face, vertices reused, nothing when the model already has lines or no
// outline faces, the same result on one thread and on eight.
#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

#include "outline/FaceLines.h"
#include "parts/PartsA.h"
#include "tests/common/ThreadCount.h"
#include "tests/outline/OutlineBuilders.h"

namespace {

// The first corner isn't repeated at the end, so the chain stays open: four points give three
// lines, and no line runs from (0,1) back to (0,0).
const P3A kSquare = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});

// Puts all the faces into one part through AddFace0, the kind of face that RegisterFaceLines draws
// from. Faces added with AddFace give no lines, as the solid model further down shows.
PartsA ModelOf(const std::vector<P3A>& faces)
{
    PartsA model;
    Parts1 part;
    for (const P3A& face : faces)
        part.AddFace0(face, 0);
    model.Add(part);
    return model;
}

TEST(RegisterFaceLines, OpenChainPerFaceWithSharedVertices)
{
    struct Case {
        const char* what;
        std::vector<P3A> faces;
        int lines;
        int vertices;
    };
    // In the last case the square gives 3 lines and the open triangle 2, so the shared edge is
    // counted twice and the total is 5. Vertices are reused: 4 from the square plus the new (2,1)
    // make 5.
    const Case cases[] = {
        {"square, last point not repeated: three sides", {kSquare}, 3, 4},
        {"square closed by its first point: four sides",
         {Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}})}, 4, 4},
        {"two faces sharing the edge (1,0)-(1,1): lines not merged",
         {kSquare, Polygon({{1, 0, 0}, {1, 1, 0}, {2, 1, 0}})}, 5, 5},
    };
    for (const Case& c : cases) {
        PartsA model = ModelOf(c.faces);
        EXPECT_EQ(RegisterFaceLines(model), 1) << c.what;
        EXPECT_EQ(model.GetLineCount(), c.lines) << c.what;
        EXPECT_EQ(model.GetVertexCount(), c.vertices) << c.what;
    }
}

TEST(RegisterFaceLines, LeavesModelsWithLinesOrWithoutOutlineFaces)
{
    // One part already has a line: the other part's face gets none.
    PartsA withLine = ModelOf({kSquare});
    // The line lies at z = 5, away from the square. It blocks registration for the whole model
    // just by existing, not by touching the face.
    Parts1 lined;
    lined.AddLine({0, 0, 5}, {1, 0, 5});
    withLine.Add(lined);
    EXPECT_EQ(RegisterFaceLines(withLine), 1);
    EXPECT_EQ(withLine.GetLineCount(), 1);
    EXPECT_EQ(withLine.GetAt(0).GetLineCount(), 0);

    // Only 3D faces: nothing to register.
    PartsA solid;
    Parts1 part;
    part.AddFace(kSquare, 0);
    solid.Add(part);
    EXPECT_EQ(RegisterFaceLines(solid), 1);
    EXPECT_EQ(solid.GetLineCount(), 0);
}

TEST(RegisterFaceLines, SameLinesOnOneAndEightThreads)
{
    // Each part sits at its own height z = i, so a line can be traced to the part it came from.
    // Every third part gets a second face, which makes the work uneven: 3 lines for most parts, 3
    // + 2 = 5 for parts 0, 3, 6 and so on.
    auto build = [] {
        PartsA model;
        for (int i = 0; i < 40; ++i) {
            Parts1 part;
            const double z = i;
            part.AddFace0(Polygon({{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}), 0);
            if (i % 3 == 0)
                part.AddFace0(Polygon({{2, 0, z}, {3, 0, z}, {3, 1, z}}), 0);
            model.Add(part);
        }
        return model;
    };
    // A count set by omp_set_num_threads outlasts the test, so this guard has to exist before the
    // first such call.
    const ScopedThreadCount restoreThreads;
    PartsA serial = build(), parallel = build();
    omp_set_num_threads(1);
    RegisterFaceLines(serial);
    omp_set_num_threads(8);
    RegisterFaceLines(parallel);
    ASSERT_EQ(serial.GetCount(), parallel.GetCount());
    for (int i = 0; i < serial.GetCount(); ++i) {
        const Parts1 a = serial.GetAt(i), b = parallel.GetAt(i);
        EXPECT_EQ(a.GetLineCount(), i % 3 == 0 ? 5 : 3) << i;
        ASSERT_EQ(a.GetLineCount(), b.GetLineCount()) << i;
        for (int k = 0; k < a.GetLineCount(); ++k) {
            // Exact comparison holds because z is a whole number from 0 to 39. A line stored in
            // the wrong part would fail here even if the counts matched.
            EXPECT_EQ(a.GetLineStart(k).z, double(i));
            EXPECT_EQ(a.GetLineStart(k).x, b.GetLineStart(k).x);
            EXPECT_EQ(a.GetLineEnd(k).y, b.GetLineEnd(k).y);
        }
    }
}

} // namespace
