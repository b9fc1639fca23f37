// A placed part drawn into a device context (its geometry, joints and link
// marks) and through OpenGL (lines, faces and joints by the settings).
#include "draw2d/Color16.h"
#include "draw2d/Color32.h"
#include "draw2d/OutputDevice.h"
#include "gl/EnvOpenGL.h"
#include "gl/OpGL.h"
#include "pattern/DaverErf.h"
#include "platform/CDC.h"
#include "platform/GL.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"

namespace {

const wchar_t* const kOpenGLSection = L"DaverErf\\OpenGL";

// The setting is in millimetres and is converted for the given device, so screen and printer lines
// come out about equally thick.
int PenWidthPixels(CDC* dc)
{
    EnvKAVO env(KAVO_ProfileName());
    return MillimeterToPixelMean(dc, env.GetDouble(L"DaverErf", L"PenWidth", 0.3));
}

// The first missing link of the placement shows in the pen style.
int LinkPenStyle(const DaverErf& part)
{
    // The tests run in placement order and the first negative link decides: a part lacking both
    // Place1Vertex and Part2Vertex is dotted, not dash-dot-dotted.
    if (part.Place1Vertex < 0)
        return PS_DOT;
    if (part.Place2Vertex < 0)
        return PS_DASH;
    if (part.Part1Vertex < 0)
        return PS_DASHDOT;
    if (part.Part2Vertex < 0)
        return PS_DASHDOTDOT;
    return PS_SOLID;
}

int SetMaterialRGB(OpGL& gl, COLORREF color)
{
    // Colour bytes from 0 to 255 are scaled to the range 0 to 1, so 51 becomes 0.2; the last
    // argument is full opacity.
    return gl.SetMaterial(GetRValue(color) / 255.0f, GetGValue(color) / 255.0f, GetBValue(color) / 255.0f, 1.0f);
}

void SetLighting(bool on)
{
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

} // namespace

// Builds nothing itself: the callers make sure that layer 0 is filled and carries the display
// state they want.
void DaverErf::DrawLayersDC(CDC* dc, const EyeM& eye, const Map2D& map, int penStyle, COLORREF color, int joints)
{
    CPen pen(penStyle, PenWidthPixels(dc), color);
    // The previous pen is kept and selected again at the end, because the device context must not
    // still hold the local pen when that is destroyed.
    CPen* previous = dc->SelectObject(&pen);
    Drawn[0]->DrawDC(dc, eye, map, -1);
    if (joints)
        Drawn[2]->DrawDC(dc, eye, map, -1);
    dc->SelectObject(previous);
}

int DaverErf::DrawDC(CDC* dc, const EyeM& eye, const Map2D& map, int names, int joints, int points, int link,
                     int color)
{
    // This also builds layer 0 when it is empty, so it has to come before the drawing.
    SetDrawParams(eye, names, points);
    // An index of 0 stands for the part's own colour, so palette entry 0 cannot be asked for
    // through this argument.
    const COLORREF rgb = ColorForOutput(dc, Color32ToRGB(color ? color : Color));
    const COLORREF previousText = dc->SetTextColor(rgb);
    DrawLayersDC(dc, eye, map, link ? LinkPenStyle(*this) : PS_SOLID, rgb, joints);
    dc->SetTextColor(previousText);
    return 1;
}

int DaverErf::DrawOutlineDC(CDC* dc, const EyeM& eye, const Map2D& map)
{
    if (Drawn[0]->GetVertexCount() == 0)
        GetParts();
    // Drops the state an earlier DrawDC left on the shared layer; the next DrawDC sets its own
    // again.
    Drawn[0]->ClearDrawState();
    DrawLayersDC(dc, eye, map, PS_SOLID, ColorForOutput(dc, Color32ToRGB(Color)), 0);
    return 1;
}

int DaverErf::DrawGL(OpGL& gl, const EyeV&, int value)
{
    if (Drawn[0]->GetVertexCount() == 0)
        GetParts();
    // Outside a compound this fills the joint layer along with the faces, which the last pass
    // below relies on.
    if (Drawn[1]->GetVertexCount() == 0)
        GetFaceEdgeParts();
    EnvOpenGL& openGL = TheEnvOpenGL();
    const int faceSetting = openGL.DrawFaceColor();
    const bool ownFaces = faceSetting == 1 || faceSetting == 2;
    const bool lineColor1 = openGL.DrawLineColor() == 1;
    COLORREF lines = Color16ToRGB(8);
    if (ownFaces)
        lines = 0xFFFFFF;
    else if (lineColor1)
        lines = Color32ToRGB(Color);
    COLORREF faces = ownFaces ? COLORREF(Color32(Color).GetColor4M().Get1()) : Color16ToRGB(15);
    // Assigned last, so a material code wins over both face colour settings.
    if (!MaterialCode.IsEmpty())
        faces = COLORREF(Colors.Get1());

    // Line colour setting 1 forces the line pass even when "DrawLine" is off, which is its
    // default; faces and joints are on by default.
    if (EnvKAVO_GetInt(kOpenGLSection, L"DrawLine", 0) || lineColor1) {
        SetMaterialRGB(gl, lines);
        SetLighting(false);
        Drawn[0]->DrawGL(gl, 0, value);
    } else {
        glLineWidth(0.1f);
    }
    if (EnvKAVO_GetInt(kOpenGLSection, L"DrawFace", 1)) {
        SetMaterialRGB(gl, faces);
        SetLighting(EnvKAVO_GetInt(kOpenGLSection, L"Lighting", 1) != 0);
        Drawn[1]->DrawGL(gl, 0, value);
    }
    if (EnvKAVO_GetInt(kOpenGLSection, L"DrawMeji", 1)) {
        gl.SetPaletteColor(EnvKAVO_GetInt(kOpenGLSection, L"MejiColor", 0));
        SetLighting(false);
        Drawn[2]->DrawGL(gl, 0, value);
    }
    // The passes above leave their own material behind, so a fixed palette colour is set for
    // whatever is drawn next.
    gl.SetPaletteColor(15);
    return 1;
}
