// The part information records: defaults, copies bounded by the counts
// (counts from rows and files clamped to the 100 entries), the pattern
// reset on assignment, formula evaluation with units, shape-code
// normalisation against pattern files, and turning with a compound.
#include <gtest/gtest.h>

#include "calc/VarCnv.h"
#include "pattern/DaverErf.h"
#include "tests/pattern/PatternFolders.h"

TEST(BInf, Defaults)
{
    const BInf b;
    EXPECT_EQ(240, b.GetColor());
    // 0x7FFF means that no unit is set; storing an empty unit field gives the same value.
    EXPECT_EQ(0x7FFF, b.GetInputUnit());
    EXPECT_EQ(0x7FFF, b.GetPartUnit());
    EXPECT_EQ(0, b.GetDimCount());
    EXPECT_EQ(0, b.GetJointCount());
    EXPECT_EQ(1, b.GetTally());
    EXPECT_EQ(-1, b.GetPlace1Part());
    EXPECT_EQ(-1, b.GetPart2Vertex());
    EXPECT_FALSE(b.HasColorAndSizes());
    // Read through the base class PartsSel1. A COLORREF holds blue, green and red from high to low
    // byte, so this is red 0x20, green 0 and blue 0x40.
    EXPECT_EQ(COLORREF(0x400020), static_cast<const PartsSel1&>(b).GetColorRGB());
    EXPECT_EQ(CString(L"NoSupport"), b.GetColorName());

    const DaverErf d;
    // Unlike a plain BInf, a DaverErf starts with three named dimensions, so a formula such as
    // "CX+10" can be evaluated before a shape is loaded.
    EXPECT_EQ(3, d.GetDimCount());
    EXPECT_EQ(CString(L"CX"), d.GetDimName(0));
    EXPECT_EQ(CString(L"CY"), d.GetDimName(1));
    EXPECT_EQ(CString(L"CZ"), d.GetDimName(2));
    EXPECT_EQ(CString(), d.GetDimFormula(0));
    EXPECT_EQ(0, d.GetPartNo());
    EXPECT_EQ(-1, d.GetCompoundNo());
    EXPECT_FALSE(d.InCompound());
    EXPECT_EQ(1, d.GetLinkable());
    EXPECT_EQ(-1, d.GetColors().Get1());
    EXPECT_FALSE(d.HasDrawnParts());
}

TEST(BInf, ColourAndSizes)
{
    // Colours 240 and 255 count as no colour even when a dimension exists, while 0 is a real
    // colour. A real colour without dimensions is not enough either.
    const struct {
        SHORT color;
        WORD dims;
        bool has;
    } cases[] = {{240, 1, false}, {255, 1, false}, {3, 0, false}, {3, 1, true}, {0, 2, true}};
    for (const auto& c : cases) {
        BInf b;
        b.SetColor(c.color);
        b.DimCount = c.dims;
        EXPECT_EQ(c.has, b.HasColorAndSizes()) << c.color << " " << c.dims;
    }
}

TEST(BInf, CopiesTakeEntriesUpToTheCounts)
{
    BInf src;
    // All entries are filled, beyond the counts set below, so that copying too many would show up
    // as a "d" or "j" where an empty name is expected.
    for (int k = 0; k < kBInfMaxItems; ++k) {
        src.DimNames[size_t(k)] = L"d";
        src.DimValues[size_t(k)] = k;
        src.JointNames[size_t(k)] = L"j";
    }
    src.DimCount = 2;
    src.JointCount = 1;
    src.Name = L"n";
    src.MoveZ = 4;
    src.PartPoint2 = {1, 2, 3};

    const BInf copy(src);
    EXPECT_EQ(CString(L"n"), copy.GetName());
    EXPECT_EQ(4.0, copy.MoveZ);
    EXPECT_EQ(P3(1, 2, 3), copy.GetPartPoint2());
    EXPECT_EQ(1.0, copy.DimValues[1]);
    // Index 2 is the first past the count of 2, so the copy keeps the empty name it was
    // constructed with.
    EXPECT_EQ(CString(), copy.DimNames[2]);
    EXPECT_EQ(CString(L"j"), copy.JointNames[0]);
    EXPECT_EQ(CString(), copy.JointNames[1]);

    BInf assigned;
    // Assignment does not clear the target's entries past the source's count. The text is checked
    // in the array itself because the getter refuses an index past the count.
    assigned.DimNames[2] = L"kept";
    assigned = src;
    EXPECT_EQ(CString(L"d"), assigned.DimNames[1]);
    EXPECT_EQ(CString(L"kept"), assigned.DimNames[2]);

    // A count read from a row can pass the 100 entries.
    src.DimCount = 60000;
    // 101 is one more than the arrays hold, the closest case to the limit.
    src.JointCount = 101;
    const BInf wide(src);
    // The count is copied as it is; only the number of entries copied is limited. Every reader
    // therefore has to check against the array size as well as the count.
    EXPECT_EQ(60000, wide.GetDimCount());
    EXPECT_EQ(99.0, wide.DimValues[99]);
    EXPECT_EQ(99.0, wide.GetDimValue(99));
    EXPECT_EQ(0.0, wide.GetDimValue(100));
    EXPECT_EQ(CString(L"j"), wide.GetJointName(99));
    EXPECT_EQ(CString(), wide.GetJointName(100));
    EXPECT_EQ(CString(), wide.GetJointFormula(-1));
    // The first copy still has its own count of 2, so index 2 gives an empty name.
    EXPECT_EQ(CString(), copy.GetDimName(2));
    // An index must lie below both the count and 100: 99 passes, 100 fails despite the count of
    // 60000, and 3 fails for a count of 3.
    EXPECT_TRUE(BInf::ValidIndex(99, 60000));
    EXPECT_FALSE(BInf::ValidIndex(100, 60000));
    EXPECT_FALSE(BInf::ValidIndex(3, 3));
}

TEST(BInf, AssignmentResetsThePatternOfAnotherName)
{
    const struct {
        const wchar_t* source;
        const wchar_t* target;
        bool reset;
    } cases[] = {
        {L"1234", L"5678", true},
        {L"1234", L"1234", false},
        {L"12", L"5678", false},
        {L"", L"5678", false},
    };
    for (const auto& c : cases) {
        BInf src, dst;
        // Source and target get different kinds, 0 and 1, so the kind shows whether the target's
        // pattern was reset or kept.
        src.GetPattern().SetLoaded(0, 2, c.source);
        dst.GetPattern().SetLoaded(1, 2, c.target);
        // The source's pattern is not taken over: when "1234" meets "5678" the target ends up with
        // an empty name, not "1234". A source named "12" or with no name leaves the target's
        // pattern in place.
        dst = src;
        EXPECT_EQ(c.reset ? CString() : CString(c.target), dst.GetPattern().GetName()) << c.source;
        EXPECT_EQ(c.reset ? 0 : 1, dst.GetPattern().GetKind()) << c.source;
    }
    BInf src;
    src.GetPattern().SetLoaded(0, 2, L"1234");
    // Copy construction does not carry the pattern over at all, so the copy starts with an unnamed
    // one.
    const BInf copy(src);
    EXPECT_EQ(CString(), copy.GetPattern().GetName());
}

TEST(DaverErf, CopyTakesLinksPricesAndColoursButNotTheDrawing)
{
    DaverErf src;
    src.SetPartNo(5);
    // The id alone makes HasCompoundId true but not InCompound, so the two cannot stand in for
    // each other.
    src.SetCompoundId(2);
    src.SetBalloon(9);
    src.PriceAmount = 700;
    src.Colors = Color4M(1, 2, 3, 4);
    src.TextureName = L"stone.png";
    // The name texts and the drawn layers are the parts a copy leaves out; both are filled here to
    // prove it.
    src.NameTexts[0] = L"granite";
    src.GetDrawnLayer(1).AddVertex({1, 1, 1});

    const DaverErf copy(src);
    EXPECT_EQ(5, copy.GetPartNo());
    EXPECT_TRUE(copy.HasCompoundId());
    EXPECT_FALSE(copy.InCompound());
    EXPECT_EQ(9, copy.GetBalloon());
    EXPECT_EQ(700, copy.GetPriceAmount());
    EXPECT_EQ(4, copy.GetColors().Get4());
    EXPECT_EQ(CString(L"stone.png"), copy.GetTextureName());
    EXPECT_EQ(CString(), copy.GetNameText(0));
    EXPECT_FALSE(copy.HasDrawnParts());
    EXPECT_EQ(CString(L"CX"), copy.GetDimName(0));

    DaverErf assigned;
    assigned.NameTexts[0] = L"marble";
    assigned.GetDrawnLayer(1).AddVertex({2, 2, 2});
    // Assignment leaves the target's own name texts and drawing as they were, although the part
    // number is replaced. A drawing made before the assignment therefore survives it.
    assigned = src;
    EXPECT_EQ(CString(L"marble"), assigned.GetNameText(0));
    EXPECT_TRUE(assigned.HasDrawnParts());
    EXPECT_EQ(5, assigned.GetPartNo());
}

TEST(BInf, EvalFormula)
{
    BInf b;
    b.InputUnit = 3; // cm
    b.DimCount = 1;
    b.DimNames[0] = L"A";
    b.DimValues[0] = 5;
    EXPECT_EQ(0.0, b.EvalFormula(L"", nullptr, 2));
    // A plain number is taken in the input unit and converted to the requested one: 100 cm gives
    // 1000 in unit 2.
    EXPECT_DOUBLE_EQ(1000.0, b.EvalFormula(L"100", nullptr, 2));
    // A variable reference is not converted.
    EXPECT_DOUBLE_EQ(10.0, b.EvalFormula(L"A*2", nullptr, 2));
    // Dimensions past the count are no variables.
    b.DimNames[1] = L"B";
    b.DimValues[1] = 7;
    // B has a name and a value but lies at index 1 with a count of 1, so the formula must not find
    // its 7.
    EXPECT_NE(7.0, b.EvalFormula(L"B", nullptr, 2));
    // Given variables come first, the record's dimensions after them.
    VarCnv vars;
    vars.Reg(L"C", 3, 0);
    // A is known twice, as 100 here and as 5 in the record. The record's value wins: 5 * 3 = 15,
    // not 300.
    vars.Reg(L"A", 100, 0);
    EXPECT_DOUBLE_EQ(15.0, b.EvalFormula(L"A*C", &vars, 2));
}

TEST(BInf, NormalizeShape)
{
    // Without dimensions and with UseTVK at 0, a short number is padded to four digits and UseTVK
    // turns 1: "12" gives "0012". A leading A counts as 10, so "A23" gives "1023". True does not
    // mean that the code changed, as "ABCD" and "-5" show; false comes back for empty text and for
    // the codes that start outside ASCII.
    const struct {
        const wchar_t* shape;
        WORD dims;
        int useTvk;
        bool result;
        const wchar_t* after;
        int useTvkAfter;
    } cases[] = {
        {L"12", 0, 0, true, L"0012", 1},
        {L"A23", 0, 0, true, L"1023", 1},
        {L"12", 0, 1, true, L"12", 1},
        {L"", 0, 0, false, L"", 0},
        {L"\x3042\x3044", 0, 0, false, L"\x3042\x3044", 0},
        {L"\x0088X", 0, 0, false, L"\x0088X", 0},
        {L"ABCD", 0, 0, true, L"ABCD", 0},
        {L"4000", 0, 0, true, L"4000", 0},
        {L"-5", 0, 0, true, L"-5", 0},
        {L"ABCDEFGH", 0, 0, true, L"ABCDEFGH", 0},
        {L"12", 3, 0, true, L"12", 0},
        {L"123", 3, 0, true, L"123", 0},
        {L"12345", 3, 0, true, L"12345", 0},
        {L"0099", 3, 0, true, L"0099", 0},
    };
    for (const auto& c : cases) {
        BInf b;
        b.Shape = c.shape;
        // The count decides the path: with three dimensions the same "12" is neither padded nor
        // switched to UseTVK.
        b.DimCount = c.dims;
        b.UseTVK = c.useTvk;
        EXPECT_EQ(c.result, b.NormalizeShape()) << c.after;
        EXPECT_EQ(CString(c.after), b.GetShape());
        EXPECT_EQ(c.useTvkAfter, b.GetUseTVK()) << c.after;
    }
}

// With dimensions a four-digit code takes its five-digit form only when
// that names another pattern file.
TEST(BInf, NormalizeShapeTakesTheFiveDigitFileWhenItDiffers)
{
    PatternFolders f;
    f.Make("/kavo/0/00123.tvk");
    BInf same;
    same.Shape = L"0123";
    same.DimCount = 2;
    // Only one file exists, so the four-digit and five-digit forms lead to the same one and the
    // code stays as it is.
    EXPECT_TRUE(same.NormalizeShape());
    EXPECT_EQ(CString(L"0123"), same.GetShape());

    // Now each form has its own file, and the five-digit one is taken. UseTVK stays 0 on this
    // path.
    f.Make("/kavo/0123.tvk");
    BInf other;
    other.Shape = L"0123";
    other.DimCount = 2;
    other.UseTVK = 0;
    EXPECT_TRUE(other.NormalizeShape());
    EXPECT_EQ(CString(L"00123"), other.GetShape());
    EXPECT_EQ(0, other.GetUseTVK());

    // Outside 101..1899 nothing is looked up.
    f.Make("/kavo/1900.tvk");
    // Both forms of 1900 exist as separate files, so a lookup would change the code; keeping it
    // shows that the range ends before 1900.
    f.Make("/kavo/0/01900.tvk");
    BInf outside;
    outside.Shape = L"1900";
    outside.DimCount = 2;
    EXPECT_TRUE(outside.NormalizeShape());
    EXPECT_EQ(CString(L"1900"), outside.GetShape());
}

TEST(DaverErf, TurnWithCompound)
{
    DaverErf part;
    // The two placement points give the centre of the turn, (1,0,0), so a turn about the origin
    // would give a different result.
    part.PlacePoint1 = {0, 0, 0};
    part.PlacePoint2 = {2, 0, 0};
    DaverErf compound;
    compound.RotZ = 180;

    Parts p;
    p.AddVertex({3, 0, 0});
    part.TurnWithCompound(compound, p);
    EXPECT_EQ(P3(3, 0, 0), p.GetVertex(0)); // not in a compound

    // Having a compound id is what enables the turn; the same call above left the vertex alone.
    part.SetCompoundId(1);
    // The vertex lies 2 to the right of the centre and ends 2 to the left: 1 - 2 = -1. The sine of
    // 180 degrees is not exactly zero in floating point, hence the tolerance.
    part.TurnWithCompound(compound, p);
    // Turned half about the midpoint (1,0,0).
    EXPECT_NEAR(-1.0, p.GetVertex(0).x, 1e-12);
    EXPECT_NEAR(0.0, p.GetVertex(0).y, 1e-12);

    DaverErf still;
    // An angle this small counts as no rotation, so the vertex must come back exactly equal.
    still.RotX = 5e-8;
    Parts q;
    q.AddVertex({3, 0, 0});
    part.TurnWithCompound(still, q);
    EXPECT_EQ(P3(3, 0, 0), q.GetVertex(0));

    DaverErf mirrored;
    // The mirror flag works without any rotation and flips y alone: 4 becomes -4 and x stays 3.
    // The centre's y is 0, so it adds no offset.
    mirrored.MirrorY = 1;
    Parts r;
    r.AddVertex({3, 4, 0});
    part.TurnWithCompound(mirrored, r);
    EXPECT_EQ(P3(3, -4, 0), r.GetVertex(0));
}
