#include "gl/RenderPgonsGL.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <limits>
#include <vector>

#include "gl/OpGL.h"
#include "platform/GL.h"
#include "platform/Messages.h"
#include "system/Message.h"
#include "system/TeamLoop.h"

namespace {

// One set's arrays as GetAll gives them, when they must be copied.
struct SetArrays {
    P3A vertices;
    Pi3AArray faces;
    Pi2A edges;
    P3A normals;
    P2A texCoords;
};

// The arrays a set is drawn from, owned elsewhere.
struct SetView {
    const P3A& vertices;
    const Pi3AArray& faces;
    const Pi2A& edges;
    const P3A& normals;
    const P2A& texCoords;

    SetView(const SetArrays& a) : vertices(a.vertices), faces(a.faces), edges(a.edges), normals(a.normals),
                                  texCoords(a.texCoords) {}
    SetView(const d3D_Pgons1& set, const P2A& texCoords)
        : vertices(set.Vertices()), faces(set.Faces()), edges(set.Edges()), normals(set.Normals()),
          texCoords(texCoords) {}
};

template <typename A> auto Item(const A& array, int i) -> decltype(array.GetAt(0))
{
    using T = std::decay_t<decltype(array.GetAt(0))>;
    return i >= 0 && i < array.GetSize() ? array.GetAt(i) : T{};
}

SetArrays ArraysOf(const d3D_PgonsA& sets, int i)
{
    d3D_Pgons1 copy = sets.GetCopy(i);
    SetArrays a;
    a.vertices = copy.GetAll(&a.faces, &a.edges, &a.normals, &a.texCoords);
    return a;
}

// GetAll makes texture coordinates (on its copy) when the first corner has none.
bool GetAllMakesTexCoords(const d3D_Pgons1& set)
{
    const Pi3AArray& faces = set.Faces();
    return faces.GetSize() > 0 && faces.GetAt(0).GetSize() > 0 && faces.GetAt(0).GetAt(0).t < 0;
}

// The unit sum of the corners' normals, the first corner's counted twice.
P3 FaceNormal(const SetView& a, const Pi3A& face)
{
    P3 sum = Item(a.normals, face.GetAt(0).n);
    for (int k = 0; k < face.GetSize(); ++k)
        sum = sum + Item(a.normals, face.GetAt(k).n);
    return sum.Unit();
}

bool FacesAway(const P3& normal, const P3& eyeUnit)
{
    const double c = std::clamp(normal.x * eyeUnit.x + normal.y * eyeUnit.y + normal.z * eyeUnit.z, -1.0, 1.0);
    return std::acos(c) > std::numbers::pi / 2;
}

void SetColourOf(OpGL& gl, const d3D_Pgons1& set)
{
    float rgb[3];
    PgonsDrawColour(set.GetColor(), rgb);
    gl.SetMaterial(rgb[0], rgb[1], rgb[2], 1);
}

// Edges as plain segments in the current colour, lighting off meanwhile.
template <typename SendEdges> void DrawEdges(SendEdges send)
{
    const GLboolean lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_LIGHTING);
    glLineWidth(1);
    send();
    if (lit)
        glEnable(GL_LIGHTING);
}

// The counter, cursor and moved flag shared by both forms.
class DrawProgress {
public:
    DrawProgress(int sets, int interactive) : m_counter(L"描画中 ... ", UINT(sets)), m_interactive(interactive)
    {
        if (interactive)
            GetCursorPos(&m_start);
    }
    ~DrawProgress() { m_counter.Clear(); }
    void StepSet()
    {
        m_counter.Step();
        if (!m_interactive || m_moved)
            return;
        POINT now{};
        GetCursorPos(&now);
        m_moved = now.x != m_start.x || now.y != m_start.y;
    }
    void AddFaces(int n) { m_counter.SetTotal(m_counter.GetTotal() + UINT(n)); }
    void StepFace() { m_counter.Step(); }
    void StepFaces(int n)
    {
        for (int k = 0; k < n; ++k)
            m_counter.Step();
    }
    bool Moved() const { return m_moved; }

private:
    MessageMFC m_counter;
    int m_interactive;
    POINT m_start{};
    bool m_moved = false;
};

void ImmediateFaces(const SetView& a, bool smooth, int interactive, const P3& eyeUnit, DrawProgress& progress)
{
    int drawn = 0;
    for (int f = 0; f < a.faces.GetSize(); ++f) {
        progress.StepFace();
        const Pi3A& face = a.faces.GetAt(f);
        if (face.GetSize() == 0)
            continue;
        const P3 normal = FaceNormal(a, face);
        if (interactive && FacesAway(normal, eyeUnit))
            continue;
        glBegin(GL_POLYGON);
        if (!smooth)
            glNormal3d(normal.x, normal.y, normal.z);
        for (int k = 0; k < face.GetSize(); ++k) {
            const Pi3 c = face.GetAt(k);
            if (smooth) {
                const P3 n = Item(a.normals, c.n);
                glNormal3d(n.x, n.y, n.z);
            }
            const P2 t = Item(a.texCoords, c.t);
            const P3 v = Item(a.vertices, c.v);
            glTexCoord2d(t.x, t.y);
            glVertex3d(v.x, v.y, v.z);
        }
        glEnd();
        if (++drawn > 7 && progress.Moved())
            break;
    }
}

// One set laid out for drawing: each face as the triangles (k, k + 1, 0) of
// its corners, the order in which the renderer splits a GL_POLYGON, so the
// pixels equal the immediate form's (a fan from corner 0 interpolates
// differently and moves some pixels);
// each corner interleaved as position, corner normal, face normal and
// texture coordinates. Then the ends of its edge segments.
constexpr int kCornerFloats = 11;
constexpr int kSmoothNormal = 3, kFlatNormal = 6, kTexCoord = 9;

struct SetLayout {
    float rgb[3] = {};
    std::vector<GLfloat> corners;
    std::vector<GLfloat> ends;
};

void PutCorner(GLfloat* out, const SetView& a, const Pi3& c, const P3& flat)
{
    const P3 v = Item(a.vertices, c.v), n = Item(a.normals, c.n);
    const P2 t = Item(a.texCoords, c.t);
    const GLfloat values[kCornerFloats] = {GLfloat(v.x), GLfloat(v.y), GLfloat(v.z),    GLfloat(n.x),
                                           GLfloat(n.y), GLfloat(n.z), GLfloat(flat.x), GLfloat(flat.y),
                                           GLfloat(flat.z), GLfloat(t.x), GLfloat(t.y)};
    std::copy(values, values + kCornerFloats, out);
}

// Faces first..last - 1 laid out into out from at (out resized to end
// there): each face writes from its own offset, so with team the faces are
// laid out in parallel.
void LayOutBlock(const SetView& a, int first, int last, std::vector<GLfloat>& out, size_t at, bool team)
{
    std::vector<size_t> start(size_t(last - first) + 1, at);
    for (int f = first; f < last; ++f) {
        const size_t k = size_t(f - first);
        start[k + 1] = start[k] + size_t(std::max(0, a.faces.GetAt(f).GetSize() - 2)) * 3 * kCornerFloats;
    }
    out.resize(start.back());
    ForEachIndex(last - first, team ? 4097 : std::numeric_limits<int>::max(), [&](int i) {
        const Pi3A& face = a.faces.GetAt(first + i);
        if (face.GetSize() < 3)
            return;
        const P3 flat = FaceNormal(a, face);
        GLfloat* corner = out.data() + start[size_t(i)];
        for (int k = 1; k + 1 < face.GetSize(); ++k)
            for (int c : {k, k + 1, 0}) {
                PutCorner(corner, a, face.GetAt(c), flat);
                corner += kCornerFloats;
            }
    });
}

// The faces a block at a time: between progress steps, and the most a
// streamed picture lays out at once (about 2 MB of triangles).
constexpr int kBlock = 1 << 14;

template <typename Each> void ForEachBlock(int faces, Each each)
{
    for (int first = 0; first < faces; first += kBlock)
        each(first, std::min(faces, first + kBlock));
}

// Every face's corners in one array, sized once.
void LayOutFaces(const SetView& a, std::vector<GLfloat>& out)
{
    size_t triangles = 0;
    for (const Pi3A& face : a.faces)
        triangles += size_t(std::max(0, face.GetSize() - 2));
    out.clear();
    out.reserve(triangles * 3 * kCornerFloats);
    ForEachBlock(a.faces.GetSize(), [&](int first, int last) { LayOutBlock(a, first, last, out, out.size(), true); });
}

// The ends of the edge segments.
std::vector<GLfloat> LayOutEnds(const SetView& a)
{
    std::vector<GLfloat> ends;
    ends.reserve(size_t(a.edges.GetSize()) * 6);
    for (int e = 0; e < a.edges.GetSize(); ++e) {
        const Pi2 edge = a.edges.GetAt(e);
        const P3 p = Item(a.vertices, edge.a), q = Item(a.vertices, edge.b);
        ends.insert(ends.end(), {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z), GLfloat(q.x), GLfloat(q.y),
                                 GLfloat(q.z)});
    }
    return ends;
}

// Use called with the arrays of set i as drawn: with texture coordinates as
// GetAll gives them (on a copy when it makes them), else with none
// (pictures drawn without texturing, whose pixels do not depend on them).
template <typename Use> void WithDrawnArrays(const d3D_PgonsA& sets, int i, bool texCoords, Use use)
{
    const d3D_Pgons1& set = sets.ElementAt(i);
    if (texCoords && GetAllMakesTexCoords(set)) {
        const SetArrays copied = ArraysOf(sets, i);
        use(SetView(copied));
        return;
    }
    const P2A none;
    use(SetView(set, texCoords ? set.TexCoords() : none));
}

SetLayout LayOut(const d3D_PgonsA& sets, int i, bool texCoords = true)
{
    SetLayout out;
    PgonsDrawColour(sets.ElementAt(i).GetColor(), out.rgb);
    WithDrawnArrays(sets, i, texCoords, [&out](const SetView& a) {
        LayOutFaces(a, out.corners);
        out.ends = LayOutEnds(a);
    });
    return out;
}

// Laid-out corners as one run of triangles: Mesa's software renderer takes
// these calls faster than the same corners as vertex arrays or buffer
// objects. Without texture coordinates (a picture drawn without texturing,
// whose pixels do not depend on them) the renderer carries none per corner.
void SendTriangles(const std::vector<GLfloat>& corners, bool smooth, bool texCoords = true)
{
    if (corners.empty())
        return;
    const int normal = smooth ? kSmoothNormal : kFlatNormal;
    const GLfloat* c = corners.data();
    const GLfloat* const end = c + corners.size();
    glBegin(GL_TRIANGLES);
    if (texCoords) {
        for (; c != end; c += kCornerFloats) {
            glNormal3fv(c + normal);
            glTexCoord2fv(c + kTexCoord);
            glVertex3fv(c);
        }
    } else {
        for (; c != end; c += kCornerFloats) {
            glNormal3fv(c + normal);
            glVertex3fv(c);
        }
    }
    glEnd();
}

void SendEdges(const std::vector<GLfloat>& ends)
{
    DrawEdges([&ends] {
        if (ends.empty())
            return;
        glBegin(GL_LINES);
        for (size_t k = 0; k < ends.size(); k += 3)
            glVertex3fv(&ends[k]);
        glEnd();
    });
}

// One set's faces as triangles and its edges as segments, from its layout.
void SendSet(OpGL& gl, const SetLayout& s, bool smooth)
{
    gl.SetMaterial(s.rgb[0], s.rgb[1], s.rgb[2], 1);
    SendTriangles(s.corners, smooth);
    SendEdges(s.ends);
}

// The pixels of SendSet of set i's layout, the faces laid out and sent a
// block at a time through one array: a picture of a large model never holds
// its whole layout (the triangles of a run are drawn one by one, so the
// runs split between faces draw the same pixels).
void StreamSet(OpGL& gl, const d3D_PgonsA& sets, int i, bool texCoords, bool smooth, DrawProgress& progress)
{
    SetColourOf(gl, sets.ElementAt(i));
    WithDrawnArrays(sets, i, texCoords, [&](const SetView& a) {
        progress.AddFaces(a.faces.GetSize());
        std::vector<GLfloat> block;
        // Laid out on this thread: the renderer's own threads draw between
        // the blocks, and a team woken for each block would spin beside them.
        ForEachBlock(a.faces.GetSize(), [&](int first, int last) {
            LayOutBlock(a, first, last, block, 0, false);
            SendTriangles(block, smooth, texCoords);
            progress.StepFaces(last - first);
        });
        SendEdges(LayOutEnds(a));
    });
}

bool SmoothShading()
{
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    return shade == GL_SMOOTH;
}

void ImmediateEdges(const SetView& a)
{
    for (int e = 0; e < a.edges.GetSize(); ++e) {
        const Pi2 edge = a.edges.GetAt(e);
        const P3 p = Item(a.vertices, edge.a), q = Item(a.vertices, edge.b);
        glBegin(GL_LINES);
        glVertex3d(p.x, p.y, p.z);
        glVertex3d(q.x, q.y, q.z);
        glEnd();
    }
}

// The walk both forms share; batched lays each set out and streams it.
int DrawSets(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive, bool batched,
             bool texCoords = true)
{
    gl.SetColor16(15);
    const bool smooth = SmoothShading();
    const P3 eyeUnit = eye.m_pos.Unit();
    DrawProgress progress(sets.GetCount(), interactive);
    for (int i = 0; i < sets.GetCount(); ++i) {
        progress.StepSet();
        if (batched) {
            StreamSet(gl, sets, i, texCoords, smooth, progress);
            continue;
        }
        SetColourOf(gl, sets.ElementAt(i));
        const SetArrays a = ArraysOf(sets, i);
        progress.AddFaces(a.faces.GetSize());
        ImmediateFaces(a, smooth, interactive, eyeUnit, progress);
        DrawEdges([&a] { ImmediateEdges(a); });
    }
    gl.SetColor16(15);
    glFlush();
    return 1;
}

} // namespace

void PgonsDrawColour(int colour, float out[3])
{
    out[0] = GetRValue(COLORREF(colour)) / 255.0f;
    out[1] = GetGValue(COLORREF(colour)) / 255.0f;
    out[2] = GetBValue(COLORREF(colour)) / 255.0f;
    const float sum = out[0] + out[1] + out[2];
    for (int k = 0; k < 3; ++k) {
        if (sum < 0.6f && out[k] < 0.2f)
            out[k] = 0.2f;
        else if (sum > 2.4f && out[k] > 0.8f)
            out[k] = 0.8f;
    }
}

int PgonsA_Draw(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive)
{
    // The interactive walk checks each face against the eye and the mouse.
    return DrawSets(sets, gl, eye, interactive, !interactive);
}

int PgonsA_DrawImmediate(const d3D_PgonsA& sets, OpGL& gl, const EyeV& eye, int interactive)
{
    return DrawSets(sets, gl, eye, interactive, false);
}

namespace {

// Whether the depth buffer tells the pixels that a fragment reached: every
// fragment that passes writes its colour whole and its depth, and only a
// passing fragment lies nearer than the cleared depth.
bool DepthMarksDrawnPixels()
{
    GLboolean depthWrite = GL_FALSE;
    GLboolean colourWrite[4] = {};
    GLint function = 0;
    GLfloat cleared = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrite);
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &cleared);
    return glIsEnabled(GL_DEPTH_TEST) && depthWrite && function == GL_LESS && cleared == 1.0f
           && !glIsEnabled(GL_BLEND) && !glIsEnabled(GL_COLOR_LOGIC_OP) && colourWrite[0] && colourWrite[1]
           && colourWrite[2] && colourWrite[3];
}

// The pixels whose depth is no longer the cleared one, rows top-down as the
// context's buffer keeps them (the renderer's rows run bottom-up).
std::vector<uint8_t> ReachedPixels(int width, int height)
{
    std::vector<GLuint> depth(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    std::vector<uint8_t> reached(depth.size());
    for (int y = 0; y < height; ++y) {
        const GLuint* in = depth.data() + size_t(y) * size_t(width);
        uint8_t* out = reached.data() + size_t(height - 1 - y) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = in[x] != 0xFFFFFFFFu;
    }
    return reached;
}

template <typename Draw>
int Render(const d3D_PgonsA& sets, CDC* target, const CRect& rect, const EyeV& eye, COLORREF clearColour,
           Draw draw)
{
    const Box3 box = sets.GetExtent();
    OpGL gl;
    if (!gl.InitMemDC(rect.Width(), rect.Height()))
        return 0;
    const BYTE rgb[3] = {GetRValue(clearColour), GetGValue(clearColour), GetBValue(clearColour)};
    gl.ClearBack(rgb);
    gl.SetView(eye, box, rect, 1.0);
    gl.SetEye(eye, box);
    gl.SetLight(&eye.m_pos);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_CULL_FACE);
    draw(gl);
    const int drawn = gl.Draw(target, rect.left, rect.top, rect.right, rect.bottom);
    gl.TermMemDC();
    return drawn;
}

} // namespace

int RenderPgonsGL(const d3D_PgonsA& sets, CDC* target, const CRect& rect, const EyeV& eye, COLORREF clearColour)
{
    return Render(sets, target, rect, eye, clearColour, [&](OpGL& gl) { PgonsA_Draw(sets, gl, eye, 0); });
}

int RenderPgonsGLReached(const d3D_PgonsA& sets, CDC* target, const CRect& rect, const EyeV& eye,
                         COLORREF clearColour, std::vector<uint8_t>& reached)
{
    reached.clear();
    return Render(sets, target, rect, eye, clearColour, [&](OpGL& gl) {
        DrawSets(sets, gl, eye, 0, true, false);
        if (DepthMarksDrawnPixels())
            reached = ReachedPixels(rect.Width(), rect.Height());
    });
}

struct PgonsBatch::Laid {
    std::vector<SetLayout> sets;
};

PgonsBatch::PgonsBatch(const d3D_PgonsA& sets) : m_laid(std::make_unique<Laid>())
{
    m_laid->sets.reserve(size_t(sets.GetCount()));
    for (int i = 0; i < sets.GetCount(); ++i)
        m_laid->sets.push_back(LayOut(sets, i));
}

PgonsBatch::~PgonsBatch() = default;

int PgonsBatch::Draw(OpGL& gl)
{
    gl.SetColor16(15);
    const bool smooth = SmoothShading();
    for (const SetLayout& s : m_laid->sets)
        SendSet(gl, s, smooth);
    gl.SetColor16(15);
    glFlush();
    return 1;
}

size_t PgonsBatch::Triangles() const
{
    size_t n = 0;
    for (const SetLayout& s : m_laid->sets)
        n += s.corners.size() / kCornerFloats / 3;
    return n;
}
