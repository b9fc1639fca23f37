// The merge with the previous pattern: no or unreadable previous file, the
// user's sizes, size lines and edge displays carried over (golden file),
// unset bindings, near-coincident vertices, the steps told to a listener,
// and the straightforward merge (the oracle) and the fast one giving the
// same text, also on points at the borders of the fast match's grid and
// digit keys, and on a model large enough for the threads; one thread and
// eight alike.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_CTVK.h"
#include "platform/SysTime.h"
#include "platform/UtfBytes.h"
#include "tests/common/Scratch.h"
#include "tests/conversion/ConvertModels.h"
#include "tests/conversion/MergeOracle.h"
#include "tests/conversion/WorkedCube.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"
#include "tests/common/ThreadCount.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Unit cubes at the given corners, one part.
PartsA_CTVK Cubes(const std::vector<P3>& corners)
{
    Parts1 all;
    for (const P3& c : corners) {
        const Parts1 cube = models::CubePart(c);
        for (int f = 0; f < cube.GetFaceCount(); ++f)
            all.AddFace(cube.GetFacePolygon(f), 1);
    }
    return models::FromPart(all);
}

// The converted pattern worked on: "A" doubled, every third edge shown
// otherwise, a user size line; saved as path.
bool SaveWorked(MaPatE first, const std::wstring& path)
{
    first.Recalc();
    first.SetVarValueByName(L"A", first.GetVarS(first.FindVarIndex(L"A"))->GetValue() * 2, true);
    first.UpdateSizPLengths();
    for (int e = 0; e < first.GetEdgeCount(); e += 3)
        SetEdgeDisplay(first, e, "heNwa"[e % 5]);
    AddUserSizeLine(first, L"U", 2, 5);
    return first.Save(path.c_str());
}

} // namespace

TEST(Merge, WithoutAReadablePreviousFileTheNewPatternStands)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    MaPatE N = Converted(models::OneCube(P3(0, 0, 0)));
    const std::wstring expected = models::TvkText(N);
    const std::string notPattern = ToSysPath(folder / L"text.tvk");
    const std::string cutArchive = ToSysPath(folder / L"cut.tvh");
    WriteSysFile(notPattern, "not a pattern\r\nat all\r\n");
    WriteSysFile(cutArchive, std::string("K Arc B\0\0\x05", 10));
    for (const std::wstring& path : {folder / L"missing.tvk", folder / L"text.tvk", folder / L"cut.tvh"}) {
        MaPatE R = MaPat_MergePrevious(N, path.c_str());
        EXPECT_EQ(expected, models::TvkText(R)) << ToSysPath(path);
        // Moved in, the pattern comes back as it went in.
        MaPatE moved = MaPat_MergePrevious(MaPatE(N), path.c_str());
        EXPECT_EQ(expected, models::TvkText(moved)) << ToSysPath(path);
    }
    EXPECT_EQ(expected, models::TvkText(N));
}

class MergeLog : public SettingsFixture {};

// A new output name has no previous pattern: the merge logs nothing, while a
// load asked for a missing file still logs it.
TEST_F(MergeLog, ANewOutputNameLogsNoMissingFile)
{
    PinnedSaveInfo pinned;
    const MaPatE N = Converted(models::OneCube(P3(0, 0, 0)));
    const std::wstring missing = m_env.Wide("/docs/new.tvk");
    MaPat_MergePrevious(N, missing.c_str());
    EXPECT_EQ(std::wstring::npos, ReadLog().find(L"ファイルが存在しません")) << ReadLog();
    MaPat asked;
    EXPECT_FALSE(asked.Load(missing.c_str()));
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"ファイルが存在しません")) << "the log is read";
}

TEST(Merge, UserWorkOfThePreviousFileIsCarriedOver)
{
    PinnedSaveInfo pinned;
    PatSaveSettings settings(20052000);
    TempFolder folder;
    const std::wstring path = SaveWorkedCube(folder);
    MaPatE N = Converted(models::OneCube(P3(10, 10, 10)));
    MaPatE R = MaPat_MergePrevious(N, path.c_str());
    R.Recalc();
    // "A" 1200 moves the +X side.
    EXPECT_EQ(1200.0, R.GetVarS(R.FindVarIndex(L"A"))->GetValue());
    int far = 0;
    for (int i = 0; i < R.GetVertCount(); ++i)
        far += R.GetVert(i)->GetPosition().x == 1200.0;
    EXPECT_EQ(5, far); // four corners and the side centre
    // The size line with its old number, bound to the new vertices.
    const int w = R.FindSizP(L"W");
    ASSERT_GE(w, 0);
    EXPECT_EQ(3, R.GetSizP(w)->GetNo());
    EXPECT_EQ(P3(0, 0, 0), R.GetSizP(w)->GetStartPoint());
    EXPECT_EQ(P3(0, 1, 0), R.GetSizP(w)->GetEndPoint());
    // The hidden edge stays hidden; the 'a' display changed nothing.
    const int hidden = EdgeBetween(R, {0, 0, 0}, {1200, 0, 0}), shown = EdgeBetween(R, {0, 0, 0}, {0, 0, 1});
    ASSERT_GE(hidden, 0);
    ASSERT_GE(shown, 0);
    EXPECT_EQ('h', R.GetEdge(hidden)->GetDispChar());
    EXPECT_EQ('N', R.GetEdge(shown)->GetDispChar());
    EXPECT_TRUE(models::SameAsGolden("cube_again.tvk", models::TvkText(R)));
}

TEST(Merge, AnUnsetBindingOfThePreviousFileStaysUnset)
{
    TempFolder folder;
    MaPatE first = Converted(models::OneCube(P3(0, 0, 0)));
    first.Recalc();
    // Vertex 1, the corner (1, 0, 0), loses its Y binding (its y stays 0).
    MaVert* v = first.GetVert(1);
    v->SetIndices({v->GetIndices().x, -1, v->GetIndices().z});
    v->SetRefY(L"0");
    v->MakeText();
    const std::wstring path = folder / L"unset.tvk";
    ASSERT_TRUE(first.Save(path.c_str()));
    MaPatE N = Converted(models::OneCube(P3(0, 0, 0)));
    MaPatE R = MaPat_MergePrevious(N, path.c_str());
    int unset = 0;
    for (int i = 0; i < R.GetVertCount(); ++i)
        unset += R.GetVert(i)->GetIndices().y < 0;
    // An index shifted by one would bind it to variable k - 1 instead.
    EXPECT_EQ(1, unset);
}

TEST(Merge, NearCoincidentVerticesTakeTheLastOldBindingThatMatchesThem)
{
    // Two corners 0.001 apart on an 80-unit face: the same at 4 digits.
    const P3A face = meshes::Poly({{0, 0, 0}, {80, 0, 0}, {80, 10, 0}, {40.002, 10, 0}, {40.001, 10, 0}, {0, 10, 0}});
    TempFolder folder;
    MaPatE first = Converted(models::Single(face));
    const std::wstring path = folder / L"near.tvk";
    ASSERT_TRUE(first.Save(path.c_str()));
    MaPatE R = MaPat_MergePrevious(Converted(models::Single(face)), path.c_str());
    R.Recalc();
    std::vector<double> xs;
    for (int i = 0; i < R.GetVertCount(); ++i) {
        const double x = R.GetVert(i)->GetPosition().x;
        if (x > 40 && x < 40.01)
            xs.push_back(x);
    }
    // Both corners now sit where the later matching old vertex was.
    ASSERT_EQ(2u, xs.size());
    for (double x : xs)
        EXPECT_EQ(xs.front(), x);
}

TEST(Merge, StraightforwardAndFastMatchesWriteTheSameText)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    std::mt19937 rng(103);
    for (int c = 0; c < 4; ++c) {
        const PartsA_CTVK model = models::RandomModel(rng, 150 + 500 * c);
        const std::wstring path = folder / (L"m" + std::to_wstring(c) + L".tvk");
        ASSERT_TRUE(SaveWorked(Converted(model), path));
        const MaPatE N = Converted(model);
        MaPatE fast = MaPat_MergePrevious(N, path.c_str());
        // The form that works on the converted pattern itself: the same text.
        MaPatE movedIn = MaPat_MergePrevious(MaPatE(N), path.c_str());
        EXPECT_EQ(models::TvkText(fast), models::TvkText(movedIn)) << c;
        MaPatE straight = oracle::MergePrevious(N, path.c_str());
        EXPECT_EQ(models::TvkText(straight), models::TvkText(fast)) << c;
    }
}

// A listener hears each step of a merge with a previous file in order and
// nothing without one; listening changes nothing of the result.
TEST(Merge, StepsAreToldInOrderAndChangeNothing)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const std::wstring path = SaveWorkedCube(folder);
    const MaPatE N = Converted(models::OneCube(P3(10, 10, 10)));
    std::vector<std::string> told;
    const StageSink listener = [&told](const char* step) { told.push_back(step); };
    MaPatE heard = MaPat_MergePrevious(N, path.c_str(), listener);
    EXPECT_EQ((std::vector<std::string>{"load previous", "clean up new", "input sizes", "reference vertices",
                                        "variables", "vertex index", "vertex matches", "vertex bindings",
                                        "size lines", "edge displays", "Recalc", "AddSizPEndVertices",
                                        "final clean-up"}),
              told);
    MaPatE unheard = MaPat_MergePrevious(N, path.c_str());
    EXPECT_EQ(models::TvkText(unheard), models::TvkText(heard));
    told.clear();
    MaPat_MergePrevious(N, (folder / L"missing.tvk").c_str(), listener);
    EXPECT_TRUE(told.empty());
}

// Corners moved by about the near tolerance 1e-7 (mesh points are floats,
// so the moves land within a few 1e-7), equal at four digits but not near,
// across the turn of a decade's texts, and beyond 1e9: the fast and the
// straightforward matches agree.
TEST(Merge, FastMatchesAgreeAtTheBordersOfTheirKeys)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const std::vector<P3> old = {{0, 0, 0},          {3.0000005, 0, 0}, {6, 2.0000009999, 0}, {9, 0, 40.001},
                                 {12, 0.9999999, 0}, {15, 5.000001, 0}, {18, 0, 1e9},        {21, 3.0000001, 0},
                                 {24, 1.23449995, 0}, {27, 0.09999504, 0}};
    const std::vector<P3> moves[] = {
        {{0, 0, 0}, {0.99e-7, 0, 0}, {0, 1.01e-7, 0}, {0, 0, 0.0004}, {0, 0.6e-7, 0}, {0, -0.99e-7, 0}, {0, 0, 0},
         {0, 0, 0}, {0, 0.9e-7, 0}, {0, -0.8e-7, 0}},
        {{0, 0, 0}, {-1.01e-7, 0, 0}, {0, 0.5e-7, 0}, {0, 0, 0.006}, {0, 2e-7, 0}, {0, 1e-7, 0}, {0, 0, 2e-7},
         {0, 1.5e-7, 0}, {0, 0, 0}, {0, 0.5e-7, 0}},
    };
    for (size_t m = 0; m < std::size(moves); ++m) {
        std::vector<P3> moved = old;
        for (size_t i = 0; i < moved.size(); ++i)
            moved[i] = moved[i] + moves[m][i];
        const std::wstring path = folder / (L"border" + std::to_wstring(m) + L".tvk");
        MaPatE first = Converted(Cubes(old));
        ASSERT_TRUE(first.Save(path.c_str()));
        const MaPatE N = Converted(Cubes(moved));
        MaPatE fast = MaPat_MergePrevious(N, path.c_str());
        MaPatE straight = oracle::MergePrevious(N, path.c_str());
        EXPECT_EQ(models::TvkText(straight), models::TvkText(fast)) << m;
    }
}

// A previous archive file may hold any bits as a point, here the NaN whose
// bits are the largest 64-bit integer (kept where the vertex binds no
// variable): the fast match looks at its one cell and ends.
TEST(Merge, APointOfAnyBitsEndsTheFastMatch)
{
    TempFolder folder;
    MaPatE first = Converted(models::OneCube(P3(0, 0, 0)));
    first.Recalc();
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double nan = 0;
    std::memcpy(&nan, &bits, sizeof nan);
    MaVert* v = first.GetVert(first.GetVertCount() - 1);
    v->SetPosition(P3(nan, nan, 0.5));
    for (auto set : {&MaVert::SetRefX, &MaVert::SetRefY})
        (v->*set)(L"0");
    v->MakeText();
    const std::wstring path = folder / L"bits.tvh";
    ASSERT_TRUE(first.Save(path.c_str()));
    const MaPatE N = Converted(models::OneCube(P3(0, 0, 0)));
    // One clock for both texts: their save times may not fall apart.
    SetWallClockSource([] { return int64_t(1700000000); });
    MaPatE fast = MaPat_MergePrevious(N, path.c_str());
    MaPatE straight = oracle::MergePrevious(N, path.c_str());
    EXPECT_EQ(models::TvkText(straight), models::TvkText(fast));
    SetWallClockSource(nullptr);
}

// Previous files of every layout and encoding (vertices bound by name in
// the oldest layout and by number in the others; Shift-JIS, UTF-16, lines
// ended by LF), one of no known version whose vertices stay unbound, and
// an archive: the merge, which takes the vertex lines as they are read
// and binds them itself, writes the text of the straightforward merge,
// which reads the whole file.
TEST(Merge, PreviousFilesOfEveryLayoutMergeAsTheWholeLoadReadsThem)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    std::vector<std::wstring> paths;
    for (const char* name : {"ABCD_001_1997_sjis.tvk", "ABCD_001_2005_utf16.tvk", "ABCD_001_2010_sjis.tvk",
                             "read_19970620.tvk", "read_lf.tvk", "read_2005_sjis.tvk", "read_2010_utf16.tvk"})
        paths.push_back(FromSysPath(std::string(QUELT_TEST_DATA) + "/pattern/" + name));
    // Variables of two fields: no version, so no vertex is bound and all
    // lie at the origin, where the new cube has a corner.
    const std::wstring unknown = folder / L"unknown.tvk";
    WriteSysFile(ToSysPath(unknown), "\xEF\xBB\xBF;\xE5\xA4\x89\xE6\x95\xB0\r\n1 A\r\n2 B\r\n"
                                     ";\xE9\xA0\x82\xE7\x82\xB9\r\n1 1 2 2 0 0\r\n2 2 1 1 0 0\r\n");
    paths.push_back(unknown);
    // UTF-16 behind its mark: variables of four fields, so vertices bound
    // by name, among them references of digits (names no variable has);
    // and the 2005 layout bound by number from references that are not
    // the plain texts of their numbers (a sign, leading zeros, quotes,
    // commas, a missing one).
    const auto writeUtf16 = [&folder](const wchar_t* name, const std::wstring& text) {
        const std::wstring path = folder / name;
        WriteSysFile(ToSysPath(path), "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian));
        return path;
    };
    const std::wstring vars = L";\u5909\u6570\r\n1 $0 0 0 0 \"\"\r\n2 A 1 1 1 \"\"\r\n3 B 1 2 1 \"\"\r\n4 H 1 3 1 \"\"\r\n";
    paths.push_back(writeUtf16(L"by_name.tvk", L";\u5909\u6570\r\n1 A 1 1\r\n2 B 1 2\r\n3 H 1 3\r\n"
                                                L";\u9802\u70b9\r\n1 A 0 H 0 0\r\n2 0 B 1 0 0\r\n3 A B 0 0 0\r\n"
                                                L"4 2 3 4 0 0\r\n"));
    paths.push_back(writeUtf16(L"odd_refs.tvk", L";\u30d0\u30fc\u30b8\u30e7\u30f3\r\n20052000\r\n" + vars +
                                                    L";\u9802\u70b9\r\n1 +2 01 1 -1 0\r\n2 2 \"3\" 04 -1 0\r\n"
                                                    L"3 0002 3 4 -1 0\r\n4 2,3,4 -1 0\r\n5 2 3\r\n6 -0 3 4 -1 0\r\n"
                                                    L"7 2 3 4 -1 0\r\n"));
    const std::wstring archive = folder / L"cube.tvh";
    {
        MaPat cube;
        ASSERT_TRUE(cube.Load(SaveWorkedCube(folder).c_str()));
        ASSERT_TRUE(cube.Save(archive.c_str()));
    }
    paths.push_back(archive);
    MaPatE N = Converted(models::OneCube(P3(0, 0, 0)));
    const std::wstring unmerged = models::TvkText(N);
    for (const std::wstring& path : paths) {
        MaPatE straight = oracle::MergePrevious(N, path.c_str());
        MaPatE fast = MaPat_MergePrevious(N, path.c_str());
        EXPECT_EQ(models::TvkText(straight), models::TvkText(fast)) << ToSysPath(path);
        EXPECT_NE(unmerged, models::TvkText(fast)) << ToSysPath(path);
    }
}

namespace {

// A sphere of about n triangles, 80 units across, moved by d on each axis.
PartsA_CTVK Sphere(int n, double d)
{
    Parts1 sphere = meshes::RoundedSphere(n);
    P3A moved;
    for (int i = 0; i < sphere.GetVertexCount(); ++i)
        moved.Add(sphere.GetVertex(i) + P3(d, d, d));
    sphere.SetVertices(moved);
    return models::FromPart(sphere);
}

} // namespace

// Models large enough that the matches and bindings run on the threads,
// with the user's work in the previous file: a sphere at the origin, and
// one far out, where neighbouring points are alike at four digits (so
// several old vertices bind one new vertex, and an old edge has more
// candidates). One thread and eight write the same text.
TEST(Merge, EightThreadsWriteTheTextOfOne)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const ScopedThreadCount restoreThreads;
    const PartsA_CTVK models[] = {Sphere(68000, 0), Sphere(68000, 5000)};
    for (size_t m = 0; m < std::size(models); ++m) {
        const std::wstring path = folder / (L"threads" + std::to_wstring(m) + L".tvk");
        const MaPatE N = Converted(models[m]);
        ASSERT_TRUE(SaveWorked(N, path));
        ASSERT_GT(N.GetVertCount(), 32768) << m;
        omp_set_num_threads(1);
        MaPatE one = MaPat_MergePrevious(N, path.c_str());
        omp_set_num_threads(8);
        MaPatE eight = MaPat_MergePrevious(N, path.c_str());
        // Not EXPECT_EQ: its line diff of texts this long would exhaust memory.
        const std::wstring a = models::TvkText(one), b = models::TvkText(eight);
        const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        EXPECT_TRUE(a == b) << m << ": the texts part at character " << (at.first - a.begin()) << " of "
                            << a.size();
    }
}

// A far sphere whose vertices fill more than one block of point keys and
// run the bindings and the edge table on the threads, where several old
// vertices bind one new vertex (the last one's binding stays) and some
// points fall between neighbours at four digits: the fast merge writes the
// straightforward merge's text. The old edges show 'a' (they carry
// nothing) and one in seven 'h', so that the straightforward edge step
// stays short.
TEST(Merge, LargeMergesOnTheThreadsWriteTheStraightforwardText)
{
    PinnedSaveInfo pinned;
    TempFolder folder;
    const PartsA_CTVK model = Sphere(68000, 5000);
    const MaPatE N = Converted(model);
    ASSERT_GT(N.GetVertCount(), 32768);
    {
        MaPatE first = Converted(model);
        first.Recalc();
        for (int e = 0; e < first.GetEdgeCount(); ++e)
            SetEdgeDisplay(first, e, e % 7000 == 0 ? 'h' : 'a');
        ASSERT_TRUE(first.Save((folder / L"large.tvk").c_str()));
    }
    const std::wstring path = folder / L"large.tvk";
    MaPatE fast = MaPat_MergePrevious(N, path.c_str());
    MaPatE straight = oracle::MergePrevious(N, path.c_str());
    const std::wstring a = models::TvkText(straight), b = models::TvkText(fast);
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(a == b) << "the texts part at character " << (at.first - a.begin()) << " of " << a.size();
}
