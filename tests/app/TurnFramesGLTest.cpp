// The OpenGL matrices of the view's turn frames: every model point lands on
// the pixel where the view's mapping puts the eye's projection of it, and
// depth runs as the eye's, for axis, turned and perspective eyes, with and
// without a zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/TurnFramesGL.h"

namespace {

// Where OpenGL puts p: x from the view's left, y from its top (pixels), and
// the normalised depth.
struct Placed {
    double x, y, depth, w;
};

Placed Place(const ViewMatricesGL& m, const CRect& view, const P3& p)
{
    const double v[4] = {p.x, p.y, p.z, 1};
    double e[4] = {}, c[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            e[r] += m.modelview[k * 4 + r] * v[k];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            c[r] += m.projection[k * 4 + r] * e[k];
    return {(c[0] / c[3] + 1) / 2 * view.Width(), (1 - c[1] / c[3]) / 2 * view.Height(), c[2] / c[3], c[3]};
}

EyeM Built(const EyeV& eye)
{
    EyeM m = EyeM::EyeM_Copy(eye);
    m.BuildMatrix();
    return m;
}

EyeV Perspective()
{
    EyeV eye;
    eye.Set(P3(4, -6, 3), '3', P3(0.5, 0.5, 0.5));
    return eye;
}

} // namespace

TEST(TurnFramesGL, PointsLandWhereTheViewsMappingPutsThem)
{
    const Box3 box{{0, 0, 0}, {1, 2, 0.5}};
    const CRect view(1, 30, 641, 430);
    const EyeV turned = EyeV::EyeV_Preset('R').RotateH(0.4).RotateV(0.3);
    const std::vector<std::pair<EyeV, double>> cases = {
        {EyeV::EyeV_Preset('R'), 1}, {EyeV::EyeV_Preset('n'), 1}, {EyeV::EyeV_Preset('f'), 1},
        {EyeV::EyeV_Preset('r'), 1}, {turned, 1},   {turned, 2.5},   {Perspective(), 1}};
    for (const auto& [eyeV, zoom] : cases) {
        SCOPED_TRACE(testing::Message() << char(eyeV.m_code) << " kind " << char(eyeV.m_kind) << " zoom " << zoom);
        const EyeM eye = Built(eyeV);
        Box2 extent;
        eye.ProjectBox(box.min, box.max, extent);
        Map2D map;
        map.SetRects(view.left, view.bottom, view.right, view.top, extent.minX, extent.minY, extent.maxX, extent.maxY);
        if (zoom != 1)
            map.ZoomAt(200, 150, zoom);
        const ViewMatricesGL m = MakeViewMatricesGL(eye, map, view, box);
        std::vector<std::pair<double, double>> depths;  // (eye's, OpenGL's)
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
                for (int k = 0; k <= 4; ++k) {
                    const P3 p(box.min.x + i * 0.25, box.min.y + j * 0.5, box.min.z + k * 0.125);
                    double depth = 0;
                    const P2 v = eye.ProjectPoint(p.x, p.y, p.z, &depth);
                    const POINT d = map.ToDevice(v.x, v.y);
                    const Placed g = Place(m, view, p);
                    EXPECT_NEAR(g.x, d.x - view.left, 1.0) << i << j << k;
                    EXPECT_NEAR(g.y, d.y - view.top, 1.0) << i << j << k;
                    // OpenGL keeps only points of positive w.
                    EXPECT_GT(g.w, 0);
                    EXPECT_GT(g.depth, -1);
                    EXPECT_LT(g.depth, 1);
                    depths.emplace_back(depth, g.depth);
                }
        // Nearer for the eye is nearer for OpenGL.
        for (size_t a = 0; a < depths.size(); ++a)
            for (size_t b = 0; b < depths.size(); ++b)
                if (depths[a].first < depths[b].first - 1e-9) {
                    ASSERT_LT(depths[a].second, depths[b].second) << a << " " << b;
                }
    }
}

TEST(TurnFramesGL, FlatModelGetsADepthRange)
{
    const Box3 flat{{0, 0, 0}, {3, 2, 0}};
    const EyeM eye = Built(EyeV::EyeV_Preset('n'));
    Map2D map;
    map.SetRects(0, 100, 100, 0, 0, 0, 3, 2);
    const ViewMatricesGL m = MakeViewMatricesGL(eye, map, CRect(0, 0, 100, 100), flat);
    for (const double v : m.projection)
        EXPECT_TRUE(std::isfinite(v));
    const Placed p = Place(m, CRect(0, 0, 100, 100), P3(1, 1, 0));
    EXPECT_GT(p.depth, -1);
    EXPECT_LT(p.depth, 1);
}
