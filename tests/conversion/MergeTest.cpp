// The merge with the previous pattern: no or unreadable previous file, the
// user's sizes, size lines and edge displays carried over (golden file),
// unset bindings, near-coincident vertices, and the straightforward and
// fast matches giving the same text.
#include <gtest/gtest.h>

#include <random>

#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_CTVK.h"
#include "tests/common/Scratch.h"
#include "tests/conversion/ConvertModels.h"
#include "tests/conversion/WorkedCube.h"
#include "tests/pattern/PatternSettings.h"
#include "tests/pattern/PinnedSaveInfo.h"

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
    }
    EXPECT_EQ(expected, models::TvkText(N));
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
    // The Part's shift would bind it to variable k - 1 instead.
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
        MaPatE first = Converted(model);
        first.Recalc();
        first.SetVarValueByName(L"A", first.GetVarS(first.FindVarIndex(L"A"))->GetValue() * 2, true);
        first.UpdateSizPLengths();
        for (int e = 0; e < first.GetEdgeCount(); e += 3)
            SetEdgeDisplay(first, e, "heNwa"[e % 5]);
        AddUserSizeLine(first, L"U", 2, 5);
        const std::wstring path = folder / (L"m" + std::to_wstring(c) + L".tvk");
        ASSERT_TRUE(first.Save(path.c_str()));
        const MaPatE N = Converted(model);
        MaPatE fast = MaPat_MergePrevious(N, path.c_str());
        PartsA_CTVK::SetStraightforward(true);
        MaPatE straight = MaPat_MergePrevious(N, path.c_str());
        PartsA_CTVK::SetStraightforward(false);
        EXPECT_EQ(models::TvkText(straight), models::TvkText(fast)) << c;
    }
}
