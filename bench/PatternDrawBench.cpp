// Pattern drawing of a generated closed mesh of about 100k faces:
//  - the OpenGL scene (MaPat::DrawGL) with faces and edges on, against its
//    straightforward form (a flush per element, the faces divided anew on
//    every frame), first frame and the next, with the same pixels checked;
//  - the editable pattern painted into a device context with every drawer
//    on (MaPatE::Draw), first paint and second paint.
// Settings go to a scratch store, never the user's.
//   bench_PatternDrawBench [face count]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ClosedCube.h"
#include "bench/Stopwatch.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "gl/OpGL.h"
#include "pattern/DisplayPieces.h"
#include "pattern/MaPatE.h"
#include "platform/GL.h"
#include "system/Profile.h"
#include "system/ProfileCache.h"

namespace {

constexpr int kSide = 512;

void SetFlags(const std::vector<const wchar_t*>& on)
{
    Profile profile(L"");
    for (const wchar_t* key : on)
        profile.WriteInt(L"MaPat\\DrawFlags", key, 1);
    ResetProfileCache();
}

EyeM EyeOf(const MaPat& p)
{
    const Box3 box = p.GetBox();
    const P3 c = (box.min + box.max) * 0.5;
    const double d = (box.max - box.min).Length();
    return EyeM::EyeM_Pos(P3(0.7 * d, -1.0 * d, 0.6 * d), 'P', c);
}

// One frame of the scene (or its straightforward form) and its pixels.
double Frame(MaPat& p, bool reference, std::vector<uint32_t>& pixels)
{
    OpGL gl;
    if (!gl.InitMemDC(kSide, kSide))
        return -1;
    const EyeM eye = EyeOf(p);
    const BYTE grey[3] = {128, 128, 128};
    gl.ClearBack(grey);
    gl.SetView(eye, p.GetBox(), CRect(0, 0, kSide, kSide), 1.0);
    const double t = Seconds([&] {
        if (reference)
            p.DrawGLReference(gl, eye, 0);
        else
            p.DrawGL(gl, eye, 0);
        glFinish();
    });
    const auto* bits = static_cast<const uint32_t*>(gl.GetPicture()->GetBits());
    pixels.assign(bits, bits + size_t(kSide) * kSide);
    gl.TermMemDC();
    return t;
}

void Scene(int k)
{
    MaPat batched, plain;
    MakeClosedCube(batched, k);
    MakeClosedCube(plain, k);
    for (MaPat* p : {&batched, &plain}) {
        p->SetVersion(20052000);
        p->SetBox({P3(0, 0, 0), P3(k, k, k)});
    }
    std::vector<uint32_t> a1, a2, b1, b2;
    {
        // The renderer's own first-use cost stays out of both forms.
        MaPat warm;
        MakeClosedCube(warm, 2);
        warm.SetVersion(20052000);
        warm.SetBox({P3(0, 0, 0), P3(2, 2, 2)});
        Frame(warm, false, a1);
        MaPat fresh;
        MakeClosedCube(fresh, k);
        fresh.SetVersion(20052000);
        const double divide = Seconds([&] {
            P3A points;
            for (int i = 0; i < fresh.GetFaceCount(); ++i)
                if (fresh.GetFacePoints(i, points))
                    ConvexFacePolygon(points);
        });
        std::printf("polygon cache of %d faces built in %.3f s (the division alone %.3f s)\n", fresh.GetFaceCount(),
                    Seconds([&] { fresh.MakeFacePolygons(); }), divide);
    }
    // The straightforward form first: whatever the process pays on its first
    // large frame does not count against the new one.
    const double plainFirst = Frame(plain, true, b1), plainSecond = Frame(plain, true, b2);
    const double first = Frame(batched, false, a1), second = Frame(batched, false, a2);
    std::printf("DrawGL %d faces %d edges at %dx%d: first frame %.3f s, next %.3f s; straightforward %.3f s, %.3f s\n",
                batched.GetFaceCount(), batched.GetEdgeCount(), kSide, kSide, first, second, plainFirst, plainSecond);
    std::printf("  straightforward / new: first frame %.2f, next frame %.2f; pixels %s\n", plainFirst / first,
                plainSecond / second, a1 == b1 && a2 == b2 && a1 == a2 ? "identical" : "DIFFER");
}

void Paint(int k)
{
    MaPatE p;
    MakeClosedCube(p, k);
    p.SetVersion(20052000);
    p.SetBox({P3(0, 0, 0), P3(k, k, k)});
    MemoryDC target;
    target.Create(800, 800, 32);
    const EyeM eye = EyeOf(p);
    Box2 world;
    eye.ProjectBox(P3(0, 0, 0), P3(k, k, k), world);
    Map2D map;
    map.SetRects(CRect(0, 0, 800, 800), world);
    const double first = Seconds([&] { p.Draw(target.GetCDC(), &eye, &map); });
    const double second = Seconds([&] { p.Draw(target.GetCDC(), &eye, &map); });
    std::printf("MaPatE::Draw %d faces, every drawer on, 800x800: first paint %.3f s, second paint %.3f s "
                "(first / second %.2f)\n",
                p.GetFaceCount(), first, second, first / second);
}

} // namespace

int main(int argc, char** argv)
{
    const int faces = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int k = std::max(2, int(std::lround(std::sqrt(faces / 6.0))));
    char folder[] = "/tmp/pattern-draw-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    SetFlags({L"DrawFaceA"});
    Scene(k);
    std::fflush(stdout);
    SetFlags({L"DrawVarSA", L"DrawSizPA", L"DrawMejiA", L"DrawVertA"});
    Paint(k);
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
