// GDI drawing of parts: the element lists painted in device pixels with the
// program's styled lines and hatches.
#include <algorithm>
#include <cmath>
#include <utility>

#include "draw2d/Hatch.h"
#include "draw2d/LOG_PBH.h"
#include "draw2d/OutputDevice.h"
#include "draw2d/StyledLines.h"
#include "draw2d/TempObjects.h"
#include "geometry/GlyphOutline.h"
#include "geometry/DeviceCoord.h"
#include "parts/FaceDepthSort.h"
#include "parts/Parts1.h"
#include "parts/PartsA.h"
#include "platform/CDC.h"
#include "system/Message.h"
#include "system/Profile.h"

namespace {

// DrawTextList centres its text on a box just 10 pixels wide, so DT_NOCLIP is needed to let longer
// text run past it. DT_VCENTER works only together with DT_SINGLELINE.
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;

// The step of a thinning n over a list of count elements.
int ThinningStep(int count, int n)
{
    // An n of 0 or less, such as the -1 passed by Parts1::DrawDC, means no thinning; a list
    // shorter than n is drawn whole as well.
    if (n <= 0 || count < n)
        return 1;
    // With 1000 elements and n = 300 the step is 3, and the loop draws elements 0, 3, ... 999,
    // that is 334 of them: n is a rough target, not an upper limit.
    return std::max(1, count / n);
}

// Without an attribute handle CurrentBrush keeps its default, DrawFaces gives up, and DrawTextsHV
// draws boxes instead of outlines.
bool HasAttribute(CDC* dc) { return dc->m_hAttribDC != nullptr; }

// The device context's current brush record; def without an attribute handle.
LOGBRUSH CurrentBrush(CDC* dc, const LOGBRUSH& def)
{
    LOGBRUSH lb = def;
    if (HasAttribute(dc))
        dc->GetCurrentBrush()->GetLogBrush(&lb);
    return lb;
}

// Default for circles and plane faces when the current brush can't be read: hollow, so their areas
// stay unfilled and just the outline shows.
LOGBRUSH HollowWhite() { return LOGBRUSH{BS_HOLLOW, 0xFFFFFF, 0}; }

// Reads pts[0] unconditionally, so n must be at least 1; callers rule out empty lists first. The
// right and bottom values are the largest coordinates themselves, not one past them.
RECT BoxOf(const POINT* pts, int n)
{
    RECT box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) {
        box.left = std::min(box.left, pts[i].x);
        box.top = std::min(box.top, pts[i].y);
        box.right = std::max(box.right, pts[i].x);
        box.bottom = std::max(box.bottom, pts[i].y);
    }
    return box;
}

// Fills the polygon with the brush record: a hatched brush through the
// hatch fill over box, any other with a null pen.
void FillArea(CDC* dc, const Map2D& map, const LOGBRUSH& brushRecord, const POINT* pts, int n, const RECT& box)
{
    // The choice rests on the device context's state, not on brushRecord. On the hatched route
    // Polygon supplies the path that FillPathHatch then fills.
    if (BeginPathIfHatched(dc)) {
        dc->Polygon(pts, n);
        FillPathHatch(dc, box, map.m_scale, map.GetAngle());
        return;
    }
    // The null pen keeps this fill free of a border; DrawPlaneFaces draws the styled outline
    // itself afterwards.
    TempPen nullPen(dc, MakeLogPen(PS_NULL, 0, 0));
    TempBrush brush(dc, brushRecord);
    dc->Polygon(pts, n);
}

// Background mode 1 while alive.
class TransparentText {
public:
    explicit TransparentText(CDC* dc) : m_dc(dc), m_old(dc->SetBkMode(TRANSPARENT)) {}
    ~TransparentText() { m_dc->SetBkMode(m_old); }
    // Copying is barred because each copy's destructor would set the background mode again at the
    // end of its own scope.
    TransparentText(const TransparentText&) = delete;
    TransparentText& operator=(const TransparentText&) = delete;

private:
    CDC* m_dc;
    int m_old;
};

// Brightness of a face seen from e with normal nrm: the cosine of their
// angle, not below 0.
double ShadeWeight(const P3& e, const P3& nrm)
{
    // A zero eye vector or a face without area has no angle to measure; it gets full brightness,
    // which also avoids dividing by zero.
    const double le = e.Length(), ln = nrm.Length();
    if (le * ln < 1e-7)
        return 1.0;
    const double c = e.Dot(nrm) / (le * ln);
    // Rounding can push c slightly beyond 1 or -1, where acos gives NaN, so those cases are
    // settled first.
    const double angle = c > 1 ? 0.0 : c < -1 ? M_PI : std::acos(c);
    return std::max(0.0, std::cos(angle));
}

// Each of the three colour bytes is scaled alone and truncated: 0x0080FF at w = 0.5 becomes
// 0x00407F. w must lie in 0..1, or one byte would spill into the next. The top byte is dropped.
COLORREF ScaleColor(COLORREF c, double w)
{
    auto part = [&](int shift) { return DWORD(int(double((c >> shift) & 0xFF) * w)) << shift; };
    return part(0) | part(8) | part(16);
}

// The pen colour of a part as drawn: dark colours raised towards grey,
// light ones lowered, judged on the sum before any change.
COLORREF AdjustPenColor(COLORREF c)
{
    // Black (sum 0) becomes 64, 64, 64 and white (sum 765) becomes 192, 192, 192. Pure red has a
    // sum of 255, inside the middle range 192..576, and stays as it is.
    int rgb[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
    const int sum = rgb[0] + rgb[1] + rgb[2];
    for (int& v : rgb) {
        if (sum < 192)
            v = std::max(v, 64);
        else if (sum > 576)
            v = std::min(v, 192);
    }
    // The top byte isn't a colour channel and passes through unchanged.
    return COLORREF(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16)) | (c & 0xFF000000);
}

int DrawFaceLineSetting()
{
    // Read from the profile once, on the first call; a changed setting takes effect at the next
    // program start.
    static const int value = GetProductInt(L"Parts\\DrawFace", L"DrawFaceLine", 0);
    return value;
}

} // namespace

// Reads the view cache as it stands, so the cache must be up to date for the wanted eye. A vertex
// number out of range gives the origin instead of failing.
P3 Parts::ViewPoint(int vertex) const
{
    return vertex >= 0 && vertex < ViewCache().GetSize() ? ViewCache().GetAt(vertex) : P3{};
}

// The same rule for device pixels: the screen cache must be current, and a bad vertex number gives
// pixel 0, 0.
POINT Parts::ScreenPoint(int vertex) const
{
    if (vertex < 0 || vertex >= ScreenCache().GetSize())
        return POINT{0, 0};
    const Pi2 p = ScreenCache().GetAt(vertex);
    return POINT{p.a, p.b};
}

// Returns the outline in side order and sets box to its extent. A face without sides gives an
// empty list and a zero box, because BoxOf needs at least one point.
std::vector<POINT> Parts::FaceScreenPoints(const Face& face, RECT& box) const
{
    std::vector<POINT> pts;
    pts.reserve(size_t(face.GetSideCount()));
    for (int j = 0; j < face.GetSideCount(); ++j)
        pts.push_back(ScreenPoint(face.GetSideStart(j)));
    box = pts.empty() ? RECT{} : BoxOf(pts.data(), int(pts.size()));
    return pts;
}

bool Parts1::DrawDC(CDC* dc, const EyeM& eye, const Map2D& map)
{
    // Text takes the unadjusted colour. AdjustPenColor is applied below to the local metric, so
    // the part's own colour is not altered by drawing.
    const COLORREF oldText = dc->SetTextColor(MetricP::GetColor());
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    MetricPBH metric;
    CopyOut(metric);
    metric.SetColor(AdjustPenColor(metric.GetColor()));
    LOGPEN lp{};
    LOGBRUSH lb{};
    SelectMetricPBH(dc, metric, &lp, &lb);
    {
        // The inner block makes the temporary pen and brush go out of scope before EndCurrentPBH
        // runs.
        TempPen pen(dc, lp);
        TempBrush brush(dc, lb);
        Parts::DrawDC(dc, eye, map, -1);
    }
    EndCurrentPBH();
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldBk);
    return true;
}

// Visits this part, then its display copy, then that copy's copy, and so on. Returns the part
// where the walk ended: the one visit refused, or the one that has no display copy even after
// MakeConvex.
Parts* Parts::WalkDisplayChain(const std::function<bool(Parts&)>& visit)
{
    Parts* part = this;
    for (;;) {
        if (!visit(*part))
            return part;
        // MakeConvex's result can't tell whether a copy was made: it returns true both for a part
        // with no concave face and after dividing one. That is why GetDisplayCopy is asked again
        // below.
        if (!part->GetDisplayCopy())
            part->MakeConvex();
        Parts* copy = part->GetDisplayCopy();
        if (!copy)
            return part;
        part = copy;
    }
}

// Brings the caches of each part on the chain up to date but draws just the last one, the finished
// display copy. If a cache update fails the walk stops and nothing is drawn.
bool Parts::DrawDC(CDC* dc, const EyeM& eye, const Map2D& map, int n)
{
    bool cached = true;
    Parts* last = WalkDisplayChain([&](Parts& part) {
        // The screen cache is updated second, and not at all if the view cache failed.
        cached = part.UpdateViewCache(eye) && part.UpdateScreenCache(map);
        return cached;
    });
    return cached && last->Draw(dc, map, n);
}

// names governs two text lists at once, Texts0 and Texts.
void Parts::SetShowSwitches(int names, int points)
{
    m_draw[kDrawText0] = names;
    m_draw[kDrawTexts] = names;
    m_draw[kDrawPoints] = points;
}

// The switches go to the whole chain because Draw reads those of the part it is called on, which
// is the last copy rather than this part. Missing copies are made on the way.
bool Parts::SetDrawState(const EyeM& eye, int names, int points)
{
    WalkDisplayChain([&](Parts& part) {
        part.UpdateViewCache(eye);
        part.SetShowSwitches(names, points);
        return true;
    });
    return true;
}

// Sets the switches to 0 whatever they were before SetDrawState; earlier values are not kept.
bool Parts::ClearDrawState()
{
    WalkDisplayChain([](Parts& part) {
        part.SetShowSwitches(0, 0);
        return true;
    });
    return true;
}

// The order is the stacking order: faces and circles come first so that edges, lines, points and
// texts lie over them, and the line marks come last. n thins the 3D faces and the lines only.
bool Parts::Draw(CDC* dc, const Map2D& map, int n)
{
    EnsureViewCache();
    EnsureScreenCache();
    DrawFaces(dc, map, n);
    DrawCircles(dc, map);
    DrawFaces0(dc, map);
    DrawFaces1(dc, map);
    DrawSharpEdges(dc, map);
    DrawLines(dc, map, n);
    DrawPoints(dc, map);
    DrawTexts(dc, map);
    DrawTextsH(dc, map);
    DrawTextsV(dc, map);
    DrawPoints2(dc, map);
    // Texts0 is left out of thinned drawing.
    if (n <= 0)
        DrawTexts0(dc, map);
    DrawMarkedLines(dc, map);
    return true;
}

namespace {

// The four view corners of a 3D face of 3 or 4 vertices (the third
// repeated for a triangle; the second and third moved up when the first
// two are equal) and whether they turn counter-clockwise in x-z.
struct FaceCorners {
    // v[k] is the view position of vertex index[k]; both follow the same reordering.
    P3 v[4];
    int index[4];
    bool ccw;
};

// face must have at least three sides. view turns a vertex number into its view position.
template <typename ViewOf>
FaceCorners CornersOf(const Face& face, ViewOf view)
{
    FaceCorners c{};
    const int n = face.GetSideCount();
    // A triangle a, b, c becomes a, b, c, c.
    for (int k = 0; k < 4; ++k)
        c.index[k] = face.GetSideStart(k < n ? k : 2);
    // Corners a, a, c, d become a, c, d, d. Without the shift the edge from corner 0 to corner 1
    // would have no length, the turn below would be 0, and the face would never be drawn.
    if (view(c.index[0]) == view(c.index[1])) {
        c.index[1] = c.index[2];
        c.index[2] = c.index[3];
    }
    for (int k = 0; k < 4; ++k)
        c.v[k] = view(c.index[k]);
    const P3* v = c.v;
    // Cross product of the edges from corner 0 to corners 1 and 3. For 0,0 / 1,0 / 1,1 / 0,1 in
    // x-z it is 1, so ccw holds. A face seen edge-on gives 0 and counts as not ccw.
    c.ccw = (v[1].x - v[0].x) * (v[3].z - v[0].z) - (v[1].z - v[0].z) * (v[3].x - v[0].x) > 0;
    return c;
}

} // namespace

// Works in two passes: optional outlines in list order, then filled faces in the order given by
// SortFaceKeys. Only faces turning counter-clockwise on screen are filled.
bool Parts::DrawFaces(CDC* dc, const Map2D& map, int n)
{
    const int count = m_faces.GetSize();
    if (!m_draw[kDrawFaces] || count == 0)
        return true;
    if (!HasAttribute(dc))
        return false;
    const int step = ThinningStep(count, n);
    auto view = [this](int i) { return ViewPoint(i); };
    auto screen = [&map](const P3& v) { return map.ToDevice(v.x, v.z); };

    if (DrawFaceLineSetting() != 0) {
        for (int i = 0; i < count; i += step) {
            const Face face = m_faces.GetAt(i);
            const int sides = face.GetSideCount();
            // Outlines with more than four sides are drawn whichever way they turn; the ccw test
            // below covers three and four sides.
            if (sides > 4) {
                RECT box;
                const std::vector<POINT> pts = FaceScreenPoints(face, box);
                DrawPolylineStyled(dc, pts.data(), int(pts.size()));
            } else if (sides >= 3) {
                // Faces of one or two vertices have no outline to draw.
                const FaceCorners c = CornersOf(face, view);
                if (!c.ccw)
                    continue;
                dc->MoveTo(screen(c.v[0]));
                // k % 4 brings the last segment back to corner 0 and closes the outline.
                for (int k = 1; k <= 4; ++k)
                    dc->LineTo(screen(c.v[k % 4]));
            }
        }
    }

    // Saves computing keys and sorting when no face would be filled. Faces with attribute 0 are
    // never filled.
    bool paintable = false;
    for (int i = 0; i < count && !paintable; ++i) {
        const Face face = m_faces.GetAt(i);
        paintable = face.GetSideCount() > 2 && face.m_attr != 0;
    }
    if (!paintable)
        return true;

    // One key per face: minus the mean view y of its corners, so y values 2, 4 and 6 give -4. The
    // keys cover the full list even when thinning, since the painting loop steps through the
    // sorted order.
    std::vector<double> keys(static_cast<size_t>(count));
    {
        Message sorting(L"面の並べ替え中 ...", 0x008000);
        for (int i = 0; i < count; ++i) {
            const Face face = m_faces.GetAt(i);
            double sum = 0;
            for (int j = 0; j < face.GetSideCount(); ++j)
                sum += ViewPoint(face.GetSideStart(j)).y;
            // A face without vertices gets 0 / 0 and keeps its place.
            keys[size_t(i)] = -sum / double(face.GetSideCount());
        }
    }
    const std::vector<int> order = SortFaceKeys(keys);

    Message painting(L"面の描画中 ...", 0x0080FF);
    const bool shade = m_draw[kDrawShade] != 0;
    const P3 eyeDir = std::as_const(*this).ViewEye().m_pos;
    for (int i = 0; i < count; i += step) {
        const Face face = m_faces.GetAt(order[size_t(i)]);
        const int sides = face.GetSideCount();
        // Larger faces are the display copy's to split.
        if (face.m_attr == 0 || sides < 3 || sides > 4)
            continue;
        const FaceCorners c = CornersOf(face, view);
        if (!c.ccw)
            continue;
        POINT pts[4];
        for (int k = 0; k < 4; ++k)
            pts[k] = screen(c.v[k]);
        // Unshaded faces use the pen and brush already selected in dc.
        if (!shade) {
            dc->Polygon(pts, 4);
            continue;
        }
        // Shading must skip a doubled first vertex too, or the normal would be zero: corners 7, 7,
        // 8, 9 use 7, 8 and 9. It applies to four sides only, because index 3 doesn't exist in a
        // triangle.
        const bool movedUp = sides == 4 && face.GetSideStart(0) == face.GetSideStart(1);
        const P3 p0 = GetVertex(face.GetSideStart(0));
        const P3 p1 = GetVertex(face.GetSideStart(movedUp ? 2 : 1));
        const P3 p2 = GetVertex(face.GetSideStart(movedUp ? 3 : 2));
        // The weight follows the angle between the eye position, taken as a direction, and the
        // face normal: 60 degrees gives 0.5, and a normal pointing away gives 0.
        const double w = ShadeWeight(eyeDir, (p1 - p0).Cross(p2 - p0));
        const int grey = int(w * 255);
        LOGBRUSH lb = CurrentBrush(dc, LOGBRUSH{BS_HOLLOW, RGB(grey, grey, grey), 0});
        lb.lbColor = ScaleColor(lb.lbColor, w);
        TempBrush shaded(dc, lb);
        BeginPathIfHatched(dc);
        dc->Polygon(pts, 4);
        FillPathHatch(dc, BoxOf(pts, 4), map.m_scale, map.GetAngle());
        // With a hollow brush the second Polygon adds the border over the fill without covering
        // it.
        dc->SelectStockObject(HOLLOW_BRUSH);
        dc->Polygon(pts, 4);
    }
    return true;
}

bool Parts::DrawCircles(CDC* dc, const Map2D& map)
{
    const CircleA& circles = std::as_const(*this).Circles();
    const int count = circles.GetSize();
    if (!m_draw[kDrawCircles] || count == 0)
        return true;
    const LOGBRUSH brushRecord = CurrentBrush(dc, HollowWhite());
    for (int i = 0; i < count; ++i) {
        const Circle circle = circles.GetAt(i);
        const POINT c = ScreenPoint(circle.m_center);
        POINT s = ScreenPoint(circle.m_start);
        POINT e = ScreenPoint(circle.m_end);
        // Radius in pixels; the centre and end points come from the screen cache.
        const double r = circle.m_radius * map.m_scale;
        const P2 cp{double(c.x), double(c.y)};
        // Ends off the circle by more than a pixel are pulled onto it.
        auto onCircle = [&](POINT& p) {
            const P2 pp{double(p.x), double(p.y)};
            if (std::fabs(cp.Distance(pp) - r) <= 1)
                return;
            // Takes the point at distance r to the right of the centre and turns it to the
            // direction of p. With centre 100, 100 and r = 50, a point at 160, 100 moves to 150,
            // 100.
            const P2 q = cp.Rotate(cp + P2{r, 0}, cp.Angle(pp));
            p = POINT{ToDeviceCoord(q.x), ToDeviceCoord(q.y)};
        };
        onCircle(s);
        onCircle(e);
        if (circle.m_attr != 0) {
            // Pinned: a NaN or huge radius must not overflow the integers.
            const double in = std::trunc(r), out = std::trunc(r + 1.5);
            // GDI leaves out the right and bottom edges of a box, so those sides reach further:
            // with c.x = 100 and r = 10.4 the box runs from 90 to 111.
            const RECT box{ToDeviceCoord(c.x - in), ToDeviceCoord(c.y - in), ToDeviceCoord(c.x + out),
                           ToDeviceCoord(c.y + out)};
            if (brushRecord.lbStyle == BS_HATCHED) {
                CPointArray arc;
                // The end goes before the start here, as in DrawArcStyled below, while Chord takes
                // the start first.
                ArcToPoints(arc, c, e, s);
                BeginPathIfHatched(dc);
                dc->Polygon(arc.GetData(), int(arc.GetSize()));
                FillPathHatch(dc, box, map.m_scale, map.GetAngle());
            } else {
                TempPen nullPen(dc, MakeLogPen(PS_NULL, 0, 0));
                TempBrush brush(dc, brushRecord);
                // Ends on the same pixel, compared after onCircle has moved them, stand for a
                // whole circle.
                if (s.x == e.x && s.y == e.y)
                    dc->Ellipse(&box);
                else
                    dc->Chord(box.left, box.top, box.right, box.bottom, s.x, s.y, e.x, e.y);
            }
        }
        // Drawn after the fill so that the outline stays visible, and also for circles with
        // attribute 0.
        DrawArcStyled(dc, c, e, s);
    }
    return true;
}

// Shared by Faces0 and Faces1. Each face is filled if its attribute is not 0, then outlined; with
// splined the corners are first replaced by points of a curve through SplineToP2A.
bool Parts::DrawPlaneFaces(CDC* dc, const Map2D& map, const FaceA& list, bool splined)
{
    const LOGBRUSH brushRecord = CurrentBrush(dc, HollowWhite());
    for (int i = 0; i < list.GetSize(); ++i) {
        const Face face = list.GetAt(i);
        const int sides = face.GetSideCount();
        if (sides < 1)
            continue;
        RECT box;
        std::vector<POINT> pts = FaceScreenPoints(face, box);
        if (splined) {
            // Small faces get fewer curve steps. With 4 sides, a box diagonal of 200 pixels or
            // more gives 20 steps, 100 pixels gives 100 / 20 = 5, and 30 pixels gives 1, raised to
            // 2.
            const double d = std::hypot(double(box.right - box.left), double(box.bottom - box.top));
            int steps = 20;
            if (d < sides * 50.0)
                steps = std::clamp(int(d / (sides * 5.0)), 2, 20);
            P2A flat;
            for (const POINT& p : pts)
                flat.Add(P2{double(p.x), double(p.y)});
            P2A curve;
            P3A::P3A_FromP2A(flat).SplineToP2A(curve, steps);
            pts.clear();
            for (int k = 0; k < curve.GetSize(); ++k)
                pts.push_back(POINT{int(curve.GetAt(k).x), int(curve.GetAt(k).y)});
            // BoxOf can't take an empty list, so a face whose curve has no points is skipped.
            if (pts.empty())
                continue;
            // The curve can bulge past the corners, so the box for the hatch fill is taken anew
            // from the curve points.
            box = BoxOf(pts.data(), int(pts.size()));
        }
        if (face.m_attr != 0)
            FillArea(dc, map, brushRecord, pts.data(), int(pts.size()), box);
        DrawPolylineStyled(dc, pts.data(), int(pts.size()));
    }
    return true;
}

// A switched-off list counts as success, here and in the other list painters.
bool Parts::DrawFaces0(CDC* dc, const Map2D& map)
{
    return !m_draw[kDrawFaces0] || DrawPlaneFaces(dc, map, std::as_const(*this).Faces0(), false);
}

bool Parts::DrawFaces1(CDC* dc, const Map2D& map)
{
    return !m_draw[kDrawFaces1] || DrawPlaneFaces(dc, map, std::as_const(*this).Faces1(), true);
}

bool Parts::DrawSharpEdges(CDC* dc, const Map2D&)
{
    if (!m_draw[kDrawEdges])
        return true;
    for (int i = 0; i < m_edges.GetSize(); ++i) {
        const Edge1 edge = m_edges.GetAt(i);
        // Edges of other kinds are left out of the picture.
        if (edge.m_kind == 'N')
            DrawLineStyled(dc, ScreenPoint(edge.m_vertex1), ScreenPoint(edge.m_vertex2));
    }
    return true;
}

bool Parts::DrawLines(CDC* dc, const Map2D&, int n)
{
    const int count = m_lines.GetSize();
    if (!m_draw[kDrawLines] || count == 0)
        return true;
    // Keeps the gaps of dashed lines from being painted in the background colour.
    TransparentText bk(dc);
    const int step = ThinningStep(count, n);
    for (int i = 0; i < count; i += step) {
        const Line1 line = m_lines.GetAt(i);
        DrawLineStyled(dc, ScreenPoint(line.m_vertex1), ScreenPoint(line.m_vertex2));
    }
    return true;
}

bool Parts::DrawPoints(CDC* dc, const Map2D&)
{
    const int count = m_points.GetSize();
    if (!m_draw[kDrawPoints] || count == 0)
        return true;
    // Half the side of the square. It depends on the device and not on the map, so the marks keep
    // their size when the view is zoomed.
    const int h = MillimeterToPixelMean(dc, 0.8);
    for (int i = 0; i < count; ++i) {
        const POINT p = ScreenPoint(m_points.GetAt(i).m_vertex);
        dc->Rectangle(p.x - h, p.y - h, p.x + h, p.y + h);
    }
    return true;
}

bool Parts::DrawTextList(CDC* dc, const Map2D&, const TextA& list)
{
    TransparentText bk(dc);
    for (int i = 0; i < list.GetSize(); ++i) {
        const Text text = list.GetAt(i);
        const POINT p = ScreenPoint(text.m_vertex);
        RECT box{p.x - 5, p.y - 5, p.x + 5, p.y + 5};
        dc->DrawText(text.m_text.c_str(), int(text.m_text.size()), &box, kTextFormat);
    }
    return true;
}

bool Parts::DrawTexts(CDC* dc, const Map2D& map)
{
    const TextA& texts = std::as_const(*this).Texts();
    return !m_draw[kDrawTexts] || texts.GetSize() == 0 || DrawTextList(dc, map, texts);
}

bool Parts::DrawTexts0(CDC* dc, const Map2D& map)
{
    const TextA& texts0 = std::as_const(*this).Texts0();
    return !m_draw[kDrawText0] || texts0.GetSize() == 0 || DrawTextList(dc, map, texts0);
}

// Draws one list, TextsV or TextsH, handling both kinds as TextH. Besides drawing, it fills in and
// stores missing text frames, so it changes the part.
bool Parts::DrawTextsHV(CDC* dc, const Map2D& map, int vertical)
{
    const Parts& self = *this;
    const int count = vertical ? self.TextsV().GetSize() : self.TextsH().GetSize();
    TransparentText bk(dc);
    const int tech = dc->GetDeviceCaps(TECHNOLOGY);
    const bool printer = HasAttribute(dc) && (tech == DT_PLOTTER || tech == DT_RASPRINTER);
    for (int i = 0; i < count; ++i) {
        TextH t = vertical ? TextH(self.TextsV().GetAt(i)) : self.TextsH().GetAt(i);
        const P3 anchor = ViewPoint(t.m_vertex);
        TextOutlineParams params;
        params.vertical = vertical;
        params.text = t.m_text;
        params.face = t.m_faceName;
        params.weight = 100;
        // An empty frame means it was not worked out yet. It is computed at the unscaled size
        // around the view position, with angles negated against those used for drawing, and params
        // is set again below with device values.
        if (t.m_frame.GetSize() == 0) {
            params.anchor = P2{anchor.x, anchor.z};
            params.height = int(t.m_height);
            params.width = int(t.m_width);
            params.lineAngle = -t.m_angle;
            params.charAngle = -t.m_charAngle;
            TextBoxCorners(dc, params, t.m_frame);
            // Stored back so that later drawings find the frame ready. The vertical list takes
            // TextV, so the shared TextH portion is copied into a new one.
            if (vertical) {
                TextV v;
                static_cast<TextH&>(v) = t;
                SetTextV(i, v);
            } else {
                SetTextH(i, t);
            }
        }
        // Unscaled text keeps its size in pixels at every zoom.
        const double scale = t.m_scaled ? map.m_scale : 1.0;
        const int w = int(t.m_height * scale);
        const int h = int(t.m_width * scale);
        // Text that shrinks below one pixel is skipped: 3 at scale 0.25 is 0.75, truncated to 0.
        if (w == 0)
            continue;
        const POINT p = map.ToDevice(anchor.x, anchor.z);
        params.anchor = P2{double(p.x), double(p.y)};
        params.height = w;
        params.width = h;
        params.lineAngle = map.GetAngle() + t.m_angle;
        params.charAngle = t.m_charAngle;
        // Printers and plotters get outlines at any size. Other devices get them for scaled text
        // up to 500 pixels; the rest goes to DrawTextBox.
        if (printer || (HasAttribute(dc) && w <= 500 && t.m_scaled))
            DrawTextOutline(dc, params);
        else
            DrawTextBox(dc, params);
    }
    return true;
}

bool Parts::DrawTextsH(CDC* dc, const Map2D& map)
{
    return !m_draw[kDrawTextsH] || DrawTextsHV(dc, map, 0);
}

bool Parts::DrawTextsV(CDC* dc, const Map2D& map)
{
    return !m_draw[kDrawTextsV] || DrawTextsHV(dc, map, 1);
}

bool Parts::DrawPoints2(CDC* dc, const Map2D&)
{
    if (!m_draw[kDrawPoints2])
        return true;
    const PointA& points2 = std::as_const(*this).Points2();
    for (int i = 0; i < points2.GetSize(); ++i) {
        const Point point = points2.GetAt(i);
        // Points with value 0 are not shown; the others get a small ellipse of fixed pixel size.
        if (point.m_value == 0)
            continue;
        const POINT p = ScreenPoint(point.m_vertex);
        dc->Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
    }
    return true;
}

// The list holds line numbers. It has no switch in m_draw, so marks appear whenever the list isn't
// empty.
bool Parts::DrawMarkedLines(CDC* dc, const Map2D& map)
{
    const CDWordArray& marked = std::as_const(*this).MarkedLines();
    for (int i = 0; i < int(marked.GetSize()); ++i)
        MarkLineEnds(dc, map, int(marked[i]));
    return true;
}

// Maps the view position directly instead of using the screen cache, so a current view cache is
// enough and any map may be passed.
bool Parts::MarkVertex(CDC* dc, const Map2D& map, int vertex)
{
    EnsureViewCache();
    const P3 v = ViewPoint(vertex);
    const POINT p = map.ToDevice(v.x, v.z);
    dc->Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    return true;
}

bool Parts::MarkLineEnds(CDC* dc, const Map2D& map, int line)
{
    EnsureViewCache();
    const Line1 l = GetLine(line);
    MarkVertex(dc, map, l.m_vertex1);
    MarkVertex(dc, map, l.m_vertex2);
    return true;
}

// For marking outside Draw: brings the view cache to eye first, as MarkVertex takes no eye of its
// own.
bool Parts::MarkVertexAt(CDC* dc, const EyeM& eye, const Map2D& map, int vertex)
{
    UpdateViewCache(eye);
    return MarkVertex(dc, map, vertex);
}

bool Parts::MarkLineEndsAt(CDC* dc, const EyeM& eye, const Map2D& map, int line)
{
    UpdateViewCache(eye);
    return MarkLineEnds(dc, map, line);
}

// Each part shown selects its own pen, brush and text colour in Parts1::DrawDC. The results of the
// single parts are not passed on.
bool PartsA::MakeDisplayData(CDC* dc, const EyeM& eye, const Map2D& map)
{
    ForEachPartShown([&](Parts1& part) { part.DrawDC(dc, eye, map); });
    return true;
}
