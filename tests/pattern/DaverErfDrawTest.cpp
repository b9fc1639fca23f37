// A placed part drawn into a device context (pen style by its links, its
// colour, labels, points, joints and pen width) and through OpenGL (lines,
// faces and joints in the colours the settings choose), judged on pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "draw2d/Color16.h"
#include "draw2d/Color32.h"
#include "draw2d/OutputDevice.h"
#include "gl/EnvOpenGL.h"
#include "gl/OpGL.h"
#include "pattern/DaverErf.h"
#include "platform/CDC.h"
#include "platform/GL.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/GLPicture.h"
#include "tests/common/MemoryPicture.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int kW = 200;
constexpr int kH = 100;
// The colour of an untouched picture here; the helpers below count every other colour as lit, so
// something drawn in black would go unseen.
constexpr COLORREF kBlack = 0;
constexpr SHORT kPartColor = 9;

// Looks along y from the front, so world x runs across the picture and z runs up. Depth has no
// part in where the tests look for pixels.
const EyeM& FrontEye()
{
    static const EyeM eye = EyeM::EyeM_Pos(P3{0, -5, 0}, 'P', P3{});
    return eye;
}

// Four by two world units on 200 by 100 pixels: 50 pixels per unit in both directions. The tests'
// radii rest on this scale; z 0.5 and z 0.85, for example, are about 17 pixels apart.
Map2D FrontMap()
{
    return Map2D::Map2D_SizeWorld(kW, kH, -2, -1, 2, 1);
}

// Seen from the front: a long line low down, a label on the right and a
// point on the left high up; the joint layer a line higher still.
void MakeLinePart(DaverErf& d)
{
    // The items stand far enough apart for each to be sampled alone: a square of radius 8 round
    // the label reaches neither the joint line nor the long line.
    d.Color = kPartColor;
    Parts body;
    body.AddLine({-1.8, 0, -0.5}, {1.8, 0, -0.5});
    body.AddText0({1, 0, 0.5}, L"WW");
    body.AddPoint({-1, 0, 0.5});
    d.SetParts(body);
    Parts joints;
    joints.AddLine({-1.8, 0, 0.85}, {1.8, 0, 0.85});
    // An index of 0 or more counts as a link in place and a negative one as missing, so by default
    // this part gets a solid pen.
    d.GetDrawnLayer(2) = joints;
    // Every link in place.
    d.Place1Vertex = d.Place2Vertex = d.Part1Vertex = d.Part2Vertex = 0;
}

std::vector<COLORREF> Pixels(CDC& dc)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out.push_back(dc.GetPixel(x, y));
    return out;
}

// The pixels not black within r of the world point (x, z).
int LitNear(CDC& dc, double x, double z, int r)
{
    // The square has 2r + 1 pixels a side, 17 for r = 8. Pixels outside the picture are tested for
    // first and count as not lit.
    const POINT c = FrontMap().ToDevice(x, z);
    int lit = 0;
    for (int py = c.y - r; py <= c.y + r; ++py)
        for (int px = c.x - r; px <= c.x + r; ++px)
            lit += px >= 0 && py >= 0 && px < kW && py < kH && dc.GetPixel(px, py) != kBlack;
    return lit;
}

// The lit pixels of the column through the world point (x, z), within 10.
int Thickness(CDC& dc, double x, double z)
{
    // Looks at 21 pixels without testing the picture's borders, so the point must lie at least 10
    // rows inside. Whatever else is lit in this column counts too, so labels and joints near it
    // must be switched off.
    const POINT c = FrontMap().ToDevice(x, z);
    int lit = 0;
    for (int py = c.y - 10; py <= c.y + 10; ++py)
        lit += dc.GetPixel(c.x, py) != kBlack;
    return lit;
}

// The lines of body as a pen of the style and colour draws them.
std::vector<COLORREF> Reference(const Parts& body, int style, COLORREF color)
{
    MemoryPicture pic(kW, kH);
    // The 0.3 mm must match the width a placed part uses when no setting is written, since the
    // tests compare whole pictures pixel by pixel.
    CPen pen(style, MillimeterToPixelMean(&pic.dc, 0.3), color);
    CPen* previous = pic.dc.SelectObject(&pen);
    // Draws a copy, because body is const and may serve for several styles.
    Parts lines(body);
    lines.DrawDC(&pic.dc, FrontEye(), FrontMap(), -1);
    // The pen is destroyed at the end of this function, before the picture, and GDI objects must
    // not be deleted while still selected into a device context.
    pic.dc.SelectObject(previous);
    return Pixels(pic.dc);
}

class DaverErfDrawDC : public SettingsFixture {};

} // namespace

TEST_F(DaverErfDrawDC, PenStyleShowsTheFirstMissingLink)
{
    const COLORREF rgb = Color32ToRGB(kPartColor);
    // A black line would vanish on the black picture, and all five references would then be the
    // same.
    ASSERT_NE(kBlack, rgb);
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    std::vector<std::vector<COLORREF>> references;
    Parts line;
    line.AddLine({-1.8, 0, -0.5}, {1.8, 0, -0.5});
    for (int style : styles)
        references.push_back(Reference(line, style, rgb));
    // The five styles look different on this line, so each case below can
    // only match its own.
    for (size_t i = 0; i < references.size(); ++i)
        for (size_t j = i + 1; j < references.size(); ++j)
            ASSERT_NE(references[i], references[j]) << styles[i] << " " << styles[j];

    struct Case {
        int place1, place2, part1, part2, link, style;
    };
    // The first negative index in the order place1, place2, part1, part2 picks dot, dash, dash-dot
    // or dash-dot-dot; with none missing, or link 0, the pen is solid. In the last case 5, 7 and 2
    // are present and -3 is missing, so the fourth style is expected.
    const Case cases[] = {
        {-1, -1, -1, -1, 1, PS_DOT},       {0, -1, -1, -1, 1, PS_DASH},
        {0, 0, -1, -1, 1, PS_DASHDOT},     {0, 0, 0, -1, 1, PS_DASHDOTDOT},
        {0, 0, 0, 0, 1, PS_SOLID},         {-1, -1, -1, -1, 0, PS_SOLID},
        {5, 7, 2, -3, 1, PS_DASHDOTDOT},
    };
    for (const Case& c : cases) {
        DaverErf d;
        d.Color = kPartColor;
        d.SetParts(line);
        d.Place1Vertex = c.place1;
        d.Place2Vertex = c.place2;
        d.Part1Vertex = c.part1;
        d.Part2Vertex = c.part2;
        MemoryPicture pic(kW, kH);
        // Labels and points are switched on, but the part holds just a line, so the picture can
        // still equal a reference of the line alone.
        EXPECT_EQ(1, d.DrawDC(&pic.dc, FrontEye(), FrontMap(), 1, 0, 1, c.link, 0));
        size_t k = 0;
        // Ends only at a match, so each style used in cases must also stand in styles.
        while (styles[k] != c.style)
            ++k;
        EXPECT_EQ(Pixels(pic.dc), references[k])
            << c.place1 << " " << c.place2 << " " << c.part1 << " " << c.part2 << " link " << c.link;
    }
}

TEST_F(DaverErfDrawDC, ColourIsTheGivenCodeOrTheOwnAndTheTextColourComesBack)
{
    const COLORREF own = Color32ToRGB(kPartColor);
    const COLORREF given = Color32ToRGB(3);
    ASSERT_NE(own, given);
    // Code 0 stands for the part's own colour; the other code here replaces it.
    for (const auto& [code, rgb] : {std::pair{0, own}, std::pair{3, given}}) {
        DaverErf d;
        MakeLinePart(d);
        MemoryPicture pic(kW, kH);
        // An unusual colour set beforehand, so that a drawing which changes the text colour and
        // does not restore it is noticed.
        pic.dc.SetTextColor(0x123456);
        d.DrawDC(&pic.dc, FrontEye(), FrontMap(), 0, 0, 0, 0, code);
        EXPECT_EQ(COLORREF(0x123456), pic.dc.GetTextColor());
        int lit = 0;
        for (COLORREF p : Pixels(pic.dc)) {
            if (p != kBlack) {
                ++lit;
                EXPECT_EQ(rgb, p) << "code " << code;
            }
        }
        // The line is 3.6 units or about 180 pixels long. The bound makes sure the colour check
        // above ran on a real line and not on an empty picture.
        EXPECT_GT(lit, 120) << "code " << code;
    }
}

TEST_F(DaverErfDrawDC, LabelsPointsAndJointsAsAsked)
{
    struct Case {
        int names, joints, points;
    };
    // Each switch alone, then none and all, so that one flag acting on another's item shows up.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}}) {
        DaverErf d;
        MakeLinePart(d);
        MemoryPicture pic(kW, kH);
        d.DrawDC(&pic.dc, FrontEye(), FrontMap(), c.names, c.joints, c.points, 0, 0);
        const std::string at = "names " + std::to_string(c.names) + " joints " + std::to_string(c.joints)
                             + " points " + std::to_string(c.points);
        EXPECT_EQ(c.names != 0, LitNear(pic.dc, 1, 0.5, 8) > 0) << at;
        EXPECT_EQ(c.points != 0, LitNear(pic.dc, -1, 0.5, 4) > 0) << at;
        EXPECT_EQ(c.joints != 0, LitNear(pic.dc, 0, 0.85, 2) > 0) << at;
        // The body line has no switch of its own and must be there in every case.
        EXPECT_GT(LitNear(pic.dc, 0, -0.5, 2), 0) << at;
    }
}

TEST_F(DaverErfDrawDC, OutlineIsSolidWithoutLabelsOrPoints)
{
    DaverErf d;
    MakeLinePart(d);
    // With link marks this part would get a dotted pen, so a solid outline shows that
    // DrawOutlineDC leaves the links aside.
    d.Place1Vertex = -1;
    {
        // A drawing with labels, points and link marks first.
        MemoryPicture pic(kW, kH);
        // Switches everything on for this same part first, so that drawing choices left over from
        // it would show in the outline below.
        d.DrawDC(&pic.dc, FrontEye(), FrontMap(), 1, 1, 1, 1, 0);
        ASSERT_GT(LitNear(pic.dc, 1, 0.5, 8), 0);
    }
    MemoryPicture pic(kW, kH);
    EXPECT_EQ(1, d.DrawOutlineDC(&pic.dc, FrontEye(), FrontMap()));
    Parts line;
    line.AddLine({-1.8, 0, -0.5}, {1.8, 0, -0.5});
    // Equality of all pixels also proves that the label, the point and the joint line are absent.
    EXPECT_EQ(Pixels(pic.dc), Reference(line, PS_SOLID, Color32ToRGB(kPartColor)));
}

TEST_F(DaverErfDrawDC, PenWidthSettingInMillimetres)
{
    DaverErf d;
    MakeLinePart(d);
    MemoryPicture thin(kW, kH);
    d.DrawDC(&thin.dc, FrontEye(), FrontMap(), 0, 0, 0, 0, 0);
    // The width without a setting, thin enough to be told from the 2 mm line below.
    EXPECT_LE(Thickness(thin.dc, 0, -0.5), 2);

    // Written after the part has already been drawn once; the next DrawDC must pick it up without
    // a new part.
    Env(KAVO_ProfileName()).WriteDouble(L"DaverErf", L"PenWidth", 2.0);
    MemoryPicture wide(kW, kH);
    d.DrawDC(&wide.dc, FrontEye(), FrontMap(), 0, 0, 0, 0, 0);
    const int expected = MillimeterToPixelMean(&wide.dc, 2.0);
    // Keeps the wide line clearly apart from the thin one. If the device gave fewer pixels for 2
    // mm, the comparison would say little.
    ASSERT_GE(expected, 6);
    EXPECT_NEAR(Thickness(wide.dc, 0, -0.5), expected, 1);
}

namespace {

constexpr uint32_t kBackground = 0xFF203040;

// A line low in the picture (layer 0), a face across its middle (layer 1)
// and a joint face at its top (layer 2), all facing the viewer.
void MakeGLPart(DaverErf& d)
{
    // Coordinates are picture pixels of the 64 by 64 window. The line runs through the middle of
    // row 10, and the samples at 34 and 56 are the middles of the two quads (24 to 44 and 52 to
    // 60), away from their edges.
    d.Color = kPartColor;
    Parts lines;
    lines.AddLine({2, 10.5, 0}, {62, 10.5, 0});
    d.SetParts(lines);
    Parts face;
    face.AddQuad({8, 24, 0}, {56, 24, 0}, {56, 44, 0}, {8, 44, 0});
    d.GetDrawnLayer(1) = face;
    Parts joint;
    joint.AddQuad({8, 52, 0}, {56, 52, 0}, {56, 60, 0}, {8, 60, 0});
    d.GetDrawnLayer(2) = joint;
}

uint32_t Argb(COLORREF c)
{
    // A COLORREF keeps red in its lowest byte and the picture keeps blue there, so the channels
    // are swapped round. RGB(10, 200, 30) becomes 0xFF0AC81E.
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Each channel within 2.
bool Near(uint32_t a, uint32_t b)
{
    // Alpha is left out. The small tolerance absorbs rounding when lit colours pass through
    // OpenGL.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class DaverErfDrawGL : public SettingsFixture {
protected:
    // The part drawn into a fresh picture lit from the viewer without
    // ambient light; the line, face and joint pixels.
    void Draw(DaverErf& d)
    {
        // Without this the assignment would build the new picture while the old one still exists
        // and destroy the old one afterwards.
        m_pic.reset();
        m_pic = std::make_unique<GLPicture>(64, 64, kBackground);
        // OpenGL starts with some ambient light, which would brighten the faces. With it at zero,
        // light 0, by default white and shining along z, shows a face square to it in its plain
        // colour.
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHT0);
        EXPECT_EQ(1, d.DrawGL(m_gl, EyeV(), 0));
        line = m_pic->At(32, 10);
        face = m_pic->At(32, 34);
        joint = m_pic->At(32, 56);
    }
    // Goes to the part's own section of the profile and has to be called before Draw. The line and
    // face colours are set through TheEnvOpenGL instead.
    void SetOpenGL(const wchar_t* key, int value) { Env(KAVO_ProfileName()).WriteInt(L"DaverErf\\OpenGL", key, value); }

    std::unique_ptr<GLPicture> m_pic;
    OpGL m_gl;
    uint32_t line = 0, face = 0, joint = 0;
};

} // namespace

TEST_F(DaverErfDrawGL, DefaultsDrawFacesAndJointsButNoLines)
{
    DaverErf d;
    MakeGLPart(d);
    Draw(d);
    // With no settings written, the line's place must still show the bare background.
    EXPECT_EQ(kBackground, line);
    EXPECT_TRUE(Near(face, Argb(Color16ToRGB(15)))) << std::hex << face;
    EXPECT_TRUE(Near(joint, Argb(Color16ToRGB(0)))) << std::hex << joint;
}

TEST_F(DaverErfDrawGL, ColoursFollowTheSettings)
{
    const COLORREF own = Color32ToRGB(kPartColor);
    const COLORREF shade = COLORREF(Color32(kPartColor).GetColor4M().Get1());
    const COLORREF material = RGB(10, 200, 30);
    // The colours to tell apart.
    const COLORREF palette8 = Color16ToRGB(8), palette15 = Color16ToRGB(15);
    // If two of these colours were equal, a case could pass with the wrong one drawn.
    ASSERT_NE(own, palette8);
    ASSERT_NE(shade, palette15);
    ASSERT_NE(material, palette15);

    struct Case {
        int drawLine, lineColor, faceColor;
        bool withMaterial;
        COLORREF line, face;
    };
    // Lines appear when DrawLine or the line colour is set. They are palette 8 for line colour 0
    // and the part's own colour for 1, but white once a face colour is chosen. Faces take the
    // material's colour first, then the part's shade if a face colour is chosen, and otherwise
    // palette 15.
    const Case cases[] = {
        {1, 0, 0, false, palette8, palette15},
        {0, 1, 0, false, own, palette15},
        {1, 1, 0, false, own, palette15},
        {1, 0, 1, false, 0xFFFFFF, shade},
        {1, 1, 2, false, 0xFFFFFF, shade},
        {1, 0, 0, true, palette8, material},
        {1, 0, 1, true, 0xFFFFFF, material},
    };
    for (const Case& c : cases) {
        SetOpenGL(L"DrawLine", c.drawLine);
        TheEnvOpenGL().SetDrawLineColor(c.lineColor);
        TheEnvOpenGL().SetDrawFaceColor(c.faceColor);
        DaverErf d;
        MakeGLPart(d);
        if (c.withMaterial) {
            d.MaterialCode = L"M1";
            // Only the first of the four colours is expected on the face; the others are almost
            // black and would be noticed if picked.
            d.Colors = Color4M(int(material), 1, 2, 3);
        }
        Draw(d);
        const std::string at = "line " + std::to_string(c.drawLine) + " colour " + std::to_string(c.lineColor)
                             + " face " + std::to_string(c.faceColor) + " material " + std::to_string(c.withMaterial);
        EXPECT_TRUE(Near(line, Argb(c.line))) << at << std::hex << " " << line;
        EXPECT_TRUE(Near(face, Argb(c.face))) << at << std::hex << " " << face;
    }
}

TEST_F(DaverErfDrawGL, FaceAndJointSwitchesAndJointColour)
{
    SetOpenGL(L"DrawFace", 0);
    SetOpenGL(L"MejiColor", 3);
    DaverErf d;
    MakeGLPart(d);
    // The same part is drawn again after the settings change below, so the switches must take
    // effect at each drawing.
    Draw(d);
    EXPECT_EQ(kBackground, face);
    EXPECT_TRUE(Near(joint, Argb(Color16ToRGB(3)))) << std::hex << joint;

    SetOpenGL(L"DrawFace", 1);
    // The joint colour is still set to 3, so a background pixel here means that the joint layer
    // was left out altogether.
    SetOpenGL(L"DrawMeji", 0);
    Draw(d);
    EXPECT_NE(kBackground, face);
    EXPECT_EQ(kBackground, joint);
}
