#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parts/P_A_SVG.h"
#include "tests/parts/SvgDescribe.h"

namespace {

std::wstring Path(const std::wstring& d)
{
    Parts1 part;
    SVG_ReadPathData(part, d);
    return Describe(part);
}

} // namespace

TEST(SvgPathTest, PathDataTable)
{
    const struct {
        const wchar_t* d;
        const wchar_t* parts;
    } rows[] = {
        {L"", L""},
        {L"z", L"L(0,0)(0,0)"},
        {L"M 0 0 L 10 0 L 10 10 Z", L"L(0,0)(10,0) L(10,0)(10,10) L(10,10)(0,0)"},
        {L"m 5 5 l 10 0 0 10 z", L"L(5,5)(15,5) L(15,5)(15,15) L(15,15)(5,5)"},
        {L"M 0 0 H 10 V 20", L"L(0,0)(10,0) L(10,0)(10,20)"},
        {L"M 5 5 h 10 v 20", L"L(5,5)(15,5) L(15,5)(15,25)"},
        {L"M 0 0 C 0 10 10 10 10 0", L"F0[(0,0)(0,10)(10,10)(10,0)] F1[(0,0)(0,10)(10,10)(10,0)]"},
        {L"M 1 1 c 0 10 10 10 10 0", L"F0[(1,1)(1,11)(11,11)(11,1)] F1[(1,1)(1,11)(11,11)(11,1)]"},
        // Ends a diameter apart: the circles about them only touch, which
        // the crossing search counts as none; read as the half circle.
        {L"M 0 0 A 5 5 0 0 1 10 0", L"A(5,0)5(10,0)(0,0)"},
        {L"M 0 0 A 5 5 0 0 0 6 8", L"A(3,4)5(0,0)(6,8)"},
        {L"M 0 0 A 5 6 0 0 1 10 0", L"L(0,0)(10,0)"},
        {L"M 0 0 A 4 4 0 0 1 10 0 L 20 0", L"L(10,0)(20,0)"},
        {L"M 0 0 A 5 5 0 0 1 10 0 5 5 0 0 1 20 0", L"A(5,0)5(10,0)(0,0) A(15,0)5(20,0)(10,0)"},
        {L"M 0 0 Q 5 5 10 0 L 20 0", L"L(0,0)(20,0)"},
        {L"M 0 0 S 1 1 2 2 T 3 3 L 4 0", L"L(0,0)(4,0)"},
        {L"m 0 0 10 0 10 10", L"L(0,0)(10,0) L(10,0)(20,10)"},
        {L"M 1 1 M 5 5 L 6 5 z", L"L(5,5)(6,5) L(6,5)(1,1)"},
        {L"L 10 z", L"L(0,0)(10,0)"},
        {L"M10-5L20,30z", L"L(10,-5)(20,30) L(20,30)(10,-5)"},
        {L"7 8 M 0 0 L 1 1", L"L(0,0)(1,1)"},
        // An exponent's sign stays in its number: not 1 and -5, a line to
        // (1,-5), then a line to (3,0).
        {L"M 0 0 L 1e-5 3", L"L(0,0)(1e-05,3)"},
        // A number beyond the double range reads 0, not infinite.
        {L"M 0 0 L 1e999 5 -1e400 6", L"L(0,0)(0,5) L(0,5)(0,6)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Path(r.d), r.parts) << r.d;
}

TEST(SvgPathTest, SweepAndLargeArcChooseTheCentre)
{
    // A quarter circle of radius 10 from (0,0) to (10,10): the four flag
    // pairs pick the centre and the direction.
    EXPECT_EQ(Path(L"M 0 0 A 10 10 0 0 0 10 10"), L"A(10,0)10(0,0)(10,10)");
    EXPECT_EQ(Path(L"M 0 0 A 10 10 0 1 1 10 10"), L"A(10,0)10(10,10)(0,0)");
    EXPECT_EQ(Path(L"M 0 0 A 10 10 0 0 1 10 10"), L"A(0,10)10(10,10)(0,0)");
    EXPECT_EQ(Path(L"M 0 0 A 10 10 0 1 0 10 10"), L"A(0,10)10(0,0)(10,10)");
    // The flags are read as integers: 0.9 is 0.
    EXPECT_EQ(Path(L"M 0 0 A 10 10 0 0.9 1 10 10"), Path(L"M 0 0 A 10 10 0 0 1 10 10"));
}

TEST(SvgPathTest, SumsThatOverflowNeverReachThePart)
{
    const std::wstring d = L"m 1e308 1e308 l 1e308 1e308 l 1e308 0";
    Parts1 part;
    SVG_ReadPathData(part, d);
    for (int i = 0; i < part.GetVertexCount(); ++i) {
        const P3 p = part.GetVertex(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    }
}

TEST(SvgPathTest, HugeDataIsReadInOnePassWithoutATokenList)
{
    // 200,000 segments: a token list of strings would hold about a million
    // strings; the cursor holds a window of seven tokens.
    std::wstring d = L"M 0 0";
    for (int i = 1; i <= 200000; ++i)
        d += L" L " + std::to_wstring(i % 1000) + L"," + std::to_wstring(i / 1000);
    Parts1 part;
    SVG_ReadPathData(part, d);
    EXPECT_EQ(part.GetLineCount(), 200000);
    EXPECT_EQ(part.GetVertexCount(), 200001);
}
