/*
 * Checks the SVG writer, first through whole files and then through the helpers that build single
 * elements. Export writes a model with fixed header texts and returns bytes that can be compared
 * with a golden file; ExportTree parses the written file instead, so that a test can look at
 * elements and attributes. Other tests pass the file to xmllint, to a Qt painter or back through
 * SVG_ToPartsA. The writer keeps state between calls, such as the cached precision and the counter
 * for clip-path ids, so tests that depend on it run in a PrecisionScope or on a fresh thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "parts/P_A_SVG.h"
#include "platform/SysPath.h"
#include "platform/SysTime.h"
#include "platform/Utf8.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/Xml_Read.h"
#include "tests/common/Scratch.h"
#include "tests/parts/SvgDescribe.h"

namespace {

// Fixed texts keep the golden files independent of the time and place of the run. The writer is
// given the address, so the object must stay alive during the export; at namespace scope it does.
const SvgHeaderTexts kHeader{L"2026/01/02 03:04:05", L"\\opt\\quelt\\bin\\quelt", L"2026/02/03 04:05:06"};

// Sets the name, pen colour and pen style only. Pen width and brush keep their defaults unless the
// test changes them.
Parts1 NamedPart(const wchar_t* name, COLORREF color, int style)
{
    Parts1 part;
    part.SetName(name);
    part.MetricP::SetColor(color);
    part.MetricP::SetStyle(style);
    return part;
}

P3 Q(double x, double y)
{
    return P3(x, y, 0);
}

// A line, a dashed line, a hatched square, a circle, an arc of 270
// degrees and a rotated text over 40 x 30 (a diagonal of 50: scale 20).
PartsA SmallModel()
{
    PartsA model;
    Parts1 lines = NamedPart(L"lines", 0x0000FF, 0);
    lines.MetricP::SetWidth(0.5);
    lines.AddLine(Q(0, 0), Q(40, 30));
    model.Add(lines);
    Parts1 dashed = NamedPart(L"dashed", 0x00AA00, 2);
    dashed.AddLine(Q(0, 30), Q(40, 0));
    model.Add(dashed);
    Parts1 hatched = NamedPart(L"hatched", 0x000000, 0);
    // Pen and brush are set separately: the outline stays black while the hatch is blue, as
    // COLORREF has blue in the high byte.
    hatched.MetricB::SetStyle(2);
    hatched.MetricB::SetColor(0xFF0000);
    hatched.MetricB::SetHatch(2);
    P3A square;
    for (const P3& p : {Q(5, 5), Q(15, 5), Q(15, 15), Q(5, 15)})
        square.Add(p);
    hatched.AddFace(square, 1);
    model.Add(hatched);
    Parts1 round = NamedPart(L"round", 0x804000, 0);
    round.AddCircle(Q(30, 20), 5, 0);
    // The arc runs counterclockwise from the right of its centre, at 0 degrees, to the point below
    // it, at 270.
    round.AddArc(Q(10, 20), 5, 0, Q(15, 20), Q(10, 15));
    model.Add(round);
    Parts1 text = NamedPart(L"text", 0x000000, 0);
    // The markup characters in the text make the golden file cover escaping as well.
    text.AddTextH(Q(20, 25), L"Quelt <&>", 3, 3, 30, 0, L"ＭＳ ゴシック", 1);
    model.Add(text);
    return model;
}

// ExportSVG on a thread of its own, so that the clip-path counter starts
// at 1, with the header texts fixed; the file's bytes with the output path
// replaced by "@OUT@".
std::string Export(const PartsA& model, const ScratchFolder& folder, const std::string& name = "out.svg")
{
    const std::wstring path = folder.WidePath("/" + name);
    bool ok = false;
    // The lambda uses locals by reference, which works because join waits for it before they are
    // read or go out of scope. The result is checked afterwards on the test's own thread.
    std::thread([&] {
        SvgOut_SetHeaderTexts(&kHeader);
        ok = ExportSVG(model, path.c_str());
    }).join();
    EXPECT_TRUE(ok);
    std::string bytes = ReadSysFile(folder.Path() + "/" + name);
    const std::string out = WideToUtf8(path);
    // Starting each search at the beginning ends because "@OUT@" does not contain the path.
    // Without the replacement the scratch folder's name would make the bytes differ from the
    // golden file.
    for (size_t at = bytes.find(out); at != std::string::npos; at = bytes.find(out))
        bytes.replace(at, out.size(), "@OUT@");
    return bytes;
}

std::string Golden(const std::string& name)
{
    return ReadSysFile(std::string(QUELT_TEST_DATA) + "/svg/" + name);
}

// The precision setting, read again at once (the cache is kept 10 s).
DWORD g_tick = 0;
DWORD Tick()
{
    return g_tick;
}

// Writes the precision setting and makes the writer take it up at once. The false clock jumps 60
// s, beyond the 10 s for which a value is cached, and the call to SvgOut_GetPrecision then reads
// the setting again. The destructor writes 15, not the value found before, and must refresh the
// cache while the false clock still runs; only then is the normal tick source put back.
class PrecisionScope {
public:
    explicit PrecisionScope(int digits)
    {
        Env(KAVO_ProfileName()).WriteInt(L"Dec", L"SvgOut::Precision", digits);
        // The tick only grows and is not reset between scopes, so a later scope is past the cache
        // time too.
        g_tick += 60000;
        SetTickSource(Tick);
        SvgOut_GetPrecision();
    }
    ~PrecisionScope()
    {
        Env(KAVO_ProfileName()).WriteInt(L"Dec", L"SvgOut::Precision", 15);
        g_tick += 60000;
        SvgOut_GetPrecision();
        SetTickSource(nullptr);
    }
};

int XmlLint(const std::string& file)
{
    // The shell receives the file as $0, so a path with blanks stays one argument. An exit code of
    // 0 means well-formed XML.
    return RunSh("xmllint --noout \"$0\"", {file});
}

// The colours Qt's SVG renderer paints at the points, one "rrggbb" a line.
std::string Paint(const std::string& file, int width, int height, const std::vector<std::pair<int, int>>& points)
{
    // The painter takes the file, the picture size and then x y pairs. Only the numbers are pasted
    // into the script; both paths are passed as arguments.
    std::string script = "\"$0\" \"$1\" " + std::to_string(width) + " " + std::to_string(height);
    for (const auto& p : points)
        script += " " + std::to_string(p.first) + " " + std::to_string(p.second);
    return RunShOutput(script, {std::string(QUELT_TEST_BIN_DIR) + "/svg_paint", file});
}

Xml_E ExportTree(const PartsA& model)
{
    ScratchFolder folder;
    // The folder must live until the file has been parsed, so it is a local of this function and
    // not of Export.
    Export(model, folder);
    return Xml_ReadFile(folder.WidePath("/out.svg"));
}

// The elements named name below e, depth first.
void Collect(const Xml_E& e, const std::wstring& name, std::vector<Xml_E>& out)
{
    for (const Xml_E& c : e.Children()) {
        // A match is stored before the search goes below it, which gives document order. The
        // starting element itself is not tested.
        if (c.Name() == name)
            out.push_back(c);
        Collect(c, name, out);
    }
}

std::vector<Xml_E> All(const Xml_E& e, const std::wstring& name)
{
    std::vector<Xml_E> out;
    Collect(e, name, out);
    return out;
}

} // namespace

TEST(SvgOutTest, GoldenFileOfASmallModel)
{
    ScratchFolder folder;
    const std::string bytes = Export(SmallModel(), folder);
    EXPECT_EQ(bytes, Golden("model.svg"));
    EXPECT_EQ(XmlLint(folder.Path() + "/out.svg"), 0);
}

TEST(SvgOutTest, GoldenFileAtPrecisionThree)
{
    // Must come before the export. The setting counts significant digits, not decimals: 123.4567
    // becomes 123, while 0.123456 keeps three places.
    PrecisionScope three(3);
    EXPECT_EQ(SvgDoubleToCStr(123.4567), L"123");
    EXPECT_EQ(SvgDoubleToCStr(0.123456), L"0.123");
    ScratchFolder folder;
    EXPECT_EQ(Export(SmallModel(), folder), Golden("model-p3.svg"));
    EXPECT_EQ(XmlLint(folder.Path() + "/out.svg"), 0);
}

TEST(SvgOutTest, QtPaintsTheLinesWhereTheViewBoxPutsThem)
{
    ScratchFolder folder;
    Export(SmallModel(), folder);
    // viewBox 0 0 800 600: the red line runs from (0,600) to (800,0) and
    // nothing else passes (600,150); nothing at all is drawn at (700,500).
    const std::string colours = Paint(folder.Path() + "/out.svg", 800, 600, {{600, 150}, {700, 500}});
    // Two lines of six hex digits and a line end make 14 characters, so the second colour starts
    // at index 7.
    ASSERT_EQ(colours.size(), 14u) << colours;
    const int red = std::stoi(colours.substr(0, 2), nullptr, 16);
    const int green = std::stoi(colours.substr(2, 2), nullptr, 16);
    // The bounds are loose because a thin line's pixel may be blended with the white background.
    EXPECT_GT(red, 200) << colours;
    EXPECT_LT(green, 160) << colours;
    EXPECT_EQ(colours.substr(7, 6), "ffffff");
}

TEST(SvgOutTest, OneLineModel)
{
    PartsA model;
    Parts1 part;
    part.AddLine(P3(0, 0, 0), P3(3, 4, 0));
    model.Add(part);
    const Xml_E svg = ExportTree(model);
    // The scale brings the diagonal to 1000: here it is 5, so the scale is 200 and 3 by 4 becomes
    // 600 by 800. The y axis is turned, which puts the start (0,0) at y 800 and the end at y 0.
    EXPECT_EQ(svg.GetAttributeValue(L"viewBox"), L"0 0 600 800 ");
    const Xml_E drawing = svg.GetChild(1);
    EXPECT_EQ(drawing.GetAttributeValue(L"stroke-width"), L"0.666666666666667");
    const std::vector<Xml_E> lines = All(svg, L"line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].GetAttributeValue(L"x1"), L"0");
    EXPECT_EQ(lines[0].GetAttributeValue(L"y1"), L"800");
    EXPECT_EQ(lines[0].GetAttributeValue(L"x2"), L"600");
    EXPECT_EQ(lines[0].GetAttributeValue(L"y2"), L"0");
    // The model is the caller's: unchanged.
    EXPECT_EQ(Describe(model), L"L(0,0)(3,4)");
}

TEST(SvgOutTest, SinglePointGivesTheUnitViewBox)
{
    PartsA model;
    Parts1 part;
    part.AddPoint(P3(5, 5, 0));
    model.Add(part);
    // A single point has no diagonal to scale by, so the writer falls back to a box of 1 by 1.
    EXPECT_EQ(ExportTree(model).GetAttributeValue(L"viewBox"), L"0 0 1 1 ");
}

TEST(SvgOutTest, DashedPartAndItsComments)
{
    PartsA model;
    Parts1 part = NamedPart(L"a", 0x123456, 2);
    part.AddLine(P3(0, 0, 0), P3(3, 4, 0));
    model.Add(part);
    // The second child of svg is the drawing, and its first child is the group of the first part.
    const Xml_E group = ExportTree(model).GetChild(1).GetChild(0);
    // The COLORREF 0x123456 holds blue 12, green 34 and red 56, and SVG writes red first.
    EXPECT_EQ(group.GetAttributeValue(L"stroke"), L"#563412");
    EXPECT_EQ(group.GetAttributeValue(L"stroke-dasharray"), L"3 3 ");
    EXPECT_EQ(group.GetAttributeValue(L"stroke-width"), L"1.0629921");
    const wchar_t* comments[] = {L"Layer  =a", L"PColor =00123456", L"PStyle =2", L"PWidth =0.3",
                                 L"UWidth =1.5", L"ULength=1.5", L"HInt   =2.5"};
    // Seven comments open the group of a part, each with a tab on both sides. The first drawn
    // element is therefore child 7, which the next test relies on.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(group.GetChild(i).GetText(), std::wstring(L"\t") + comments[i] + L"\t") << i;
}

TEST(SvgOutTest, InvisibleFacesAreLeftOutAndHiddenOutlinesKeepTheirHatch)
{
    PartsA model;
    Parts1 part = NamedPart(L"p", 0, 5);
    part.MetricB::SetHatch(0);
    P3A a, b;
    for (const P3& p : {Q(0, 0), Q(10, 0), Q(10, 10)})
        a.Add(p);
    for (const P3& p : {Q(20, 0), Q(30, 0), Q(30, 10)})
        b.Add(p);
    // The last argument is the face attribute: the face with 0 is not written at all, the one with
    // 1 is.
    part.AddFace0(a, 0);
    part.AddFace0(b, 1);
    model.Add(part);
    const Xml_E svg = ExportTree(model);
    // The attribute-1 face: once drawn (stroke "none") and once as its clip path.
    EXPECT_EQ(All(svg, L"polyline").size(), 2u);
    const std::vector<Xml_E> clips = All(svg, L"clipPath");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].GetAttributeValue(L"id"), L"Clip-Path-0001");
    // The wrapper holds the outline, the clip path and the hatch in this order, so child 2 refers
    // to the id defined in child 1.
    const Xml_E wrap = svg.GetChild(1).GetChild(0).GetChild(7);
    EXPECT_EQ(wrap.GetChild(0).GetAttributeValue(L"stroke"), L"none");
    EXPECT_EQ(wrap.GetChild(2).GetAttributeValue(L"stroke"), L"#ffffff");
    EXPECT_EQ(wrap.GetChild(2).GetAttributeValue(L"clip-path"), L"url(#Clip-Path-0001)");
}

TEST(SvgOutTest, MarkupInTextsAndNamesStaysText)
{
    ScratchFolder folder;
    PartsA model;
    // The name goes into an XML comment, where "-->" would end the comment early and spoil the
    // file. The lint run proves that it does not.
    Parts1 part = NamedPart(L"a-->b <x> & \"q\"", 0, 0);
    part.AddTextH(Q(10, 10), L"<&", 3, 3, 0, 0, L"Arial", 1);
    part.AddLine(Q(0, 0), Q(20, 20));
    model.Add(part);
    Export(model, folder);
    EXPECT_EQ(XmlLint(folder.Path() + "/out.svg"), 0);
    const PartsA back = SVG_ToPartsA(folder.WidePath("/out.svg").c_str());
    ASSERT_EQ(back.GetTextHCount(), 1);
    int part0 = 0;
    // The reader may split the text and the line into different parts. The loop is sure to end
    // because exactly one text was asserted above.
    while (back.GetAt(part0).GetTextHCount() == 0)
        ++part0;
    EXPECT_EQ(back.GetAt(part0).GetTextH(0).m_text, L"<&");
}

TEST(SvgOutTest, ExportThenReadGivesBackTheGeometry)
{
    PartsA model;
    Parts1 part = NamedPart(L"p", 0x0000FF, 0);
    // Code 11 produces a comment and no hatch lines, as the HatchGroups test checks, so no extra
    // lines come back from the hatch.
    part.MetricB::SetHatch(11);
    part.AddLine(Q(0, 0), Q(40, 30));
    part.AddCircle(Q(30, 20), 5, 0);
    P3A square;
    for (const P3& p : {Q(5, 5), Q(15, 5), Q(15, 15), Q(5, 15)})
        square.Add(p);
    part.AddFace(square, 1);
    model.Add(part);
    ScratchFolder folder;
    Export(model, folder);
    const PartsA back = SVG_ToPartsA(folder.WidePath("/out.svg").c_str());
    // Scale 20, mirrored twice, moved to the origin: the geometry times 20
    // (the square's corners in turned order: the writer's mirror reverses
    // 3D faces).
    const std::wstring text = Describe(back);
    EXPECT_NE(text.find(L"L(0,0)(800,600)"), std::wstring::npos) << text;
    // The centre (30,20) times 20 is (600,400) and the radius 5 becomes 100. The full circle
    // starts and ends at its rightmost point (700,400).
    EXPECT_NE(text.find(L"A(600,400)100(700,400)(700,400)"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"F0[(100,300)(300,300)(300,100)(100,100)(100,300)]"), std::wstring::npos) << text;
}

TEST(SvgOutTest, ArcFlagsAndDashTexts)
{
    const P2 c(0, 0);
    // The text is the axis rotation, the large-arc flag and the sweep flag. Sweep 0 runs
    // counterclockwise on a page whose y points down, so from (1,0) the point (0,-1) comes after
    // 90 degrees and (0,1) after 270, which needs the large-arc flag. Exactly 180 degrees counts
    // as small.
    EXPECT_EQ(SvgArcFlagText(c, P2(1, 0), P2(-1, 0)), L"0 0,0");
    EXPECT_EQ(SvgArcFlagText(c, P2(1, 0), P2(0, 1)), L"0 1,0");
    EXPECT_EQ(SvgArcFlagText(c, P2(1, 0), P2(0, -1)), L"0 0,0");
    EXPECT_EQ(SvgDashArrayText(1, 0.667), L"10 10 ");
    EXPECT_EQ(SvgDashArrayText(2, 0.667), L"3 3 ");
    EXPECT_EQ(SvgDashArrayText(3, 1), L"15 5 5 5 ");
    EXPECT_EQ(SvgDashArrayText(4, 1), L"15 5 5 5 5 5 ");
    // Pen styles 0 and 5 have no dash pattern and give "0".
    EXPECT_EQ(SvgDashArrayText(0, 1), L"0");
    EXPECT_EQ(SvgDashArrayText(5, 1), L"0");
    EXPECT_EQ(SvgColorText(0x123456), L"#563412");
}

TEST(SvgOutTest, HatchGroups)
{
    MetricPBH pen;
    pen.SetInterval(50);
    pen.SetHatch(11);
    const Xml_E none = SvgHatchGroup(Box2{0, 0, 100, 100}, pen);
    ASSERT_EQ(none.GetChildCount(), 1);
    EXPECT_TRUE(none.GetChild(0).IsComment());

    // Eight horizontal lines: code 44 draws k mod 4 = 2 and 3 solid, 1 dashed.
    P2A set;
    // Consecutive points form one line, so line k lies at y = 10k. Code 44 leaves out k = 0 and 4,
    // draws 2, 3, 6 and 7 solid and dashes 1 and 5, hence four solid lines from y 20 and two
    // dashed from y 10.
    for (int k = 0; k < 8; ++k) {
        set.Add(P2(0, 10 * k));
        set.Add(P2(100, 10 * k));
    }
    pen.SetHatch(44);
    const Xml_E period = SvgOut::DrawHatch(set, pen);
    ASSERT_EQ(period.GetChildCount(), 3);
    const Xml_E solid = period.GetChild(1), dashed = period.GetChild(2);
    ASSERT_EQ(solid.GetChildCount(), 4);
    EXPECT_EQ(solid.GetChild(0).GetAttributeValue(L"y1"), L"20");
    EXPECT_EQ(solid.GetChild(1).GetAttributeValue(L"y1"), L"30");
    ASSERT_EQ(dashed.GetChildCount(), 2);
    EXPECT_EQ(dashed.GetChild(0).GetAttributeValue(L"y1"), L"10");
    EXPECT_EQ(dashed.GetAttributeValue(L"stroke-dasharray"), L"3 3 ");

    pen.SetHatch(88);
    const std::vector<Xml_E> dots = All(SvgOut::DrawHatch(set, pen), L"circle");
    // Sixteen dots for the eight point pairs of the same set.
    ASSERT_EQ(dots.size(), 16u);
    for (const Xml_E& d : dots)
        EXPECT_EQ(d.GetAttributeValue(L"r"), L"0.6");

    // An empty set gives a comment naming the reason instead of an element.
    EXPECT_EQ(SvgOut::DrawHatch(P2A(), pen).GetText(), L"\tSvgOut::DrawHatch\tpoints.GetCount()==0\t");
}

TEST(SvgOutTest, ClipPathIdsCountPerThread)
{
    // A new thread starts the counter at 1 whatever ran before. Each wrapped element takes the
    // next number, while attribute 0 returns the element as it is, still named rect.
    std::thread([] {
        MetricPBH pen;
        pen.SetHatch(11);
        const Xml_E e(L"rect");
        EXPECT_EQ(SvgHatchWrap(e, 1, Box2{0, 0, 1, 1}, pen).GetChild(1).GetAttributeValue(L"id"), L"Clip-Path-0001");
        EXPECT_EQ(SvgHatchWrap(e, 1, Box2{0, 0, 1, 1}, pen).GetChild(1).GetAttributeValue(L"id"), L"Clip-Path-0002");
        EXPECT_EQ(SvgHatchWrap(e, 0, Box2{0, 0, 1, 1}, pen).Name(), L"rect");
    }).join();
}

TEST(SvgOutTest, WaveLineIsFourArcsBulgingToBothSides)
{
    const Xml_E wave = SvgLineStyled(P2(0, 0), P2(40, 0), 14, 0.2, 8, 10);
    ASSERT_EQ(wave.GetChildCount(), 4);
    for (const Xml_E& arc : wave.Children()) {
        EXPECT_EQ(arc.Name(), L"path");
        // The arcs carry the same flags, so the side to which one bulges follows from the order of
        // its end points.
        EXPECT_NE(arc.GetAttributeValue(L"d").find(L" 0 0,0 "), std::wstring::npos) << arc.GetAttributeValue(L"d");
    }
    // A segment shorter than a cell: one line of six in turn.
    std::thread([] {
        std::vector<std::wstring> ends;
        for (int k = 0; k < 6; ++k)
            ends.push_back(SvgLineStyled(P2(0, 0), P2(5, 0), 14, 0.2, 8, 10).GetChild(0).GetAttributeValue(L"y2"));
        // The whole cycle of six is read on a fresh thread, so that earlier short segments cannot
        // shift its start. The parentheses around the vector keep the commas in its braces from
        // splitting the macro's arguments.
        EXPECT_EQ(ends, (std::vector<std::wstring>{L"0", L"4", L"0", L"0", L"-4", L"0"}));
    }).join();
}

TEST(SvgOutTest, TextPlacement)
{
    const Xml_E plain = SvgTextElement(P2(10, 20), L"a", false, 3, 0, 0, L"ＭＳ 明朝");
    EXPECT_EQ(plain.GetAttributeValue(L"font-family"), L"MS-Mincho");
    // Height 3 gives a font size of 2.7 and moves the baseline 1 down, from 20 to 21.
    EXPECT_EQ(plain.GetAttributeValue(L"font-size"), L"2.7");
    EXPECT_EQ(plain.GetAttributeValue(L"y"), L"21");
    const Xml_E turned = SvgTextElement(P2(10, 20), L"a", false, 3, 30, 0, L"Arial");
    // A turned text is placed by its transform alone, so x stays empty. The angle is negated
    // because y points down, and the baseline shift of 1 comes last so that it turns with the
    // text.
    EXPECT_EQ(turned.GetAttributeValue(L"transform"), L"translate(10,20)\trotate(-30,0,0)\ttranslate(0,1)\t");
    EXPECT_EQ(turned.GetAttributeValue(L"x"), L"");
    // Arial gets no font-family attribute, whereas the Japanese face above is written under a
    // mapped name.
    EXPECT_EQ(turned.GetAttributeValue(L"font-family"), L"");
    const Xml_E vertical = SvgTextElement(P2(10, 20), L"a", true, 3, 0, 5, L"@ＭＳ Pゴシック");
    EXPECT_EQ(vertical.GetAttributeValue(L"writing-mode"), L"tb");
    EXPECT_EQ(vertical.GetAttributeValue(L"transform"), L"translate(10,20)\tskewX(5)\t");
}
