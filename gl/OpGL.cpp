/*
 * Renders OpenGL pictures into a 32-bit bitmap in memory and hands the result to a device or the
 * clipboard. InitMemDC makes the bitmap and a context and leaves the context current; then
 * SetView, SetEye, ClearBack and SetLight prepare the scene, in that order for the matrices and
 * the light to fit, and the primitives draw. Draw and CopyClipboard first release the context, so
 * drawing on afterwards needs it made current again. The pixel format and clear colour are shared
 * by all OpGL objects under one lock, and failures are collected in TheError().
 */
#include "gl/OpGL.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "draw2d/Color16.h"
#include "gl/EnvOpenGL.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/LastError.h"
#include "platform/SysColors.h"
#include "system/Abort.h"
#include "system/Error.h"
#include "system/Profile.h"

namespace {

constexpr const wchar_t* kSection981020 = L"OpenGL\\981020";
// Upper limit for the side read from the settings; a square picture of this side takes 16384 x
// 16384 x 4 bytes, 1 GiB.
constexpr int kMaxImageSide = 16384;
// Pictures render in 32 bits with a 24-bit depth buffer whatever the
// bookkeeping records ask for.
constexpr int kPictureBits = 32;
constexpr int kDepthBits = 24;

PIXELFORMATDESCRIPTOR StartMemoryFormat()
{
    PIXELFORMATDESCRIPTOR f;
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 16;
    f.cDepthBits = 16;
    return f;
}

// The records every OpGL shares, behind one lock: pictures may be made on
// several threads at once.
struct SharedRecords {
    // Not recursive: code holding it must not call GetMemoryPixelFormat, GetClearColor or
    // ResetOpGLRecords, which take it themselves.
    std::mutex lock;
    // The request of the next InitMemDC, which replaces it with the format it was actually given.
    PIXELFORMATDESCRIPTOR memoryFormat = StartMemoryFormat();
    // Red, green, blue, alpha from 0 to 1. It outlives the OpGL that set it.
    float clearColour[4] = {0, 0, 0, 1};
};

SharedRecords& Records()
{
    static SharedRecords records;
    return records;
}

double AppDouble(const wchar_t* key, double def)
{
    return Profile().GetDouble(kSection981020, key, def);
}

// Texture coordinates of the corners of a face with the given unit normal.
void FaceTexCoords(const P3* corners, const P3& normal, double textureWidth, double (*out)[2])
{
    // The eye depends on the normal alone, so faces with equal normals share one texture plane and
    // the pattern runs on across their common edges.
    const EyeM eye = EyeM::EyeM_Pos(normal, 'P', P3());
    // One texture repeat spans textureWidth model units: at width 600 a projected x of 900 becomes
    // 1.5. A width of zero or less divides by 1 instead.
    const double w = textureWidth > 0 ? textureWidth : 1.0;
    for (int i = 0; i < 4; ++i) {
        const P2 q = eye.ProjectPoint(corners[i].x, corners[i].y, corners[i].z);
        out[i][0] = q.x / w;
        out[i][1] = q.y / w;
    }
}

void AddErrorWithSystemText(const wchar_t* format, const wchar_t* tail)
{
    // Read before any other call, since the string work below may change the thread's last error.
    const DWORD code = GetLastError();
    CString text;
    text.Format(format, code);
    TheError().Add(text + CString(FormatSystemMessage(code).c_str()) + tail);
}

// Releases the context from this thread when it is current here, so that
// its picture is complete in the pixels.
void ReleaseIfCurrent(GLContext* context)
{
    // Compared first because another object's context may be the current one on this thread, and
    // that must stay.
    if (context && GLContext::Current() == context)
        GLContext::ReleaseCurrent();
}

} // namespace

PIXELFORMATDESCRIPTOR GetMemoryPixelFormat()
{
    std::lock_guard guard(Records().lock);
    return Records().memoryFormat;
}

void GetClearColor(float out[4])
{
    std::lock_guard guard(Records().lock);
    std::copy(Records().clearColour, Records().clearColour + 4, out);
}

void ResetOpGLRecords()
{
    std::lock_guard guard(Records().lock);
    Records().memoryFormat = StartMemoryFormat();
    // Repeats the initial value of SharedRecords::clearColour; change both together.
    const float start[4] = {0, 0, 0, 1};
    std::copy(start, start + 4, Records().clearColour);
}

int TryPixelFormats(HDC dc, PIXELFORMATDESCRIPTOR* format)
{
    // The return value is the highest format index, and formats count from 1. On failure it is 0,
    // so the loop is skipped and the error reported.
    const int n = DescribePixelFormat(dc, 1, sizeof(PIXELFORMATDESCRIPTOR), format);
    for (int i = 1; i <= n; ++i) {
        // Overwrites the caller's request; on success format describes the one that was set.
        DescribePixelFormat(dc, i, sizeof(PIXELFORMATDESCRIPTOR), format);
        if (SetPixelFormat(dc, i, format))
            return 1;
    }
    AddErrorWithSystemText(L"SetPixelFomat failed 0x%08x\n", L"このプリンタには出力できません\n\n");
    return 0;
}

PIXELFORMATDESCRIPTOR WindowPixelFormat()
{
    PIXELFORMATDESCRIPTOR f;
    f.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 24;
    f.cDepthBits = 32;
    return f;
}

int SetupPrinterPixelFormat(HDC dc)
{
    PIXELFORMATDESCRIPTOR format = WindowPixelFormat();
    const int index = ChoosePixelFormat(dc, &format);
    if (!index) {
        AddErrorWithSystemText(L"ChoosePixelFormat failed 0x%08x\n", L"このプリンタには出力できません\n");
        return 0;
    }
    // The search through all formats runs only when the chosen one is refused. It adds the
    // system's error text itself before the line below is added.
    if (!SetPixelFormat(dc, index, &format) && !TryPixelFormats(dc, &format)) {
        TheError().Add(L"OpGL---bSetupPF DescribeAnd...PixelFormat ----");
        return 0;
    }
    return 1;
}

OpGL::OpGL() = default;

OpGL::~OpGL()
{
    // The contexts must let go before their pixels are deleted; the context objects themselves go
    // later, with the members.
    ReleaseIfCurrent(m_memContext.get());
    ReleaseIfCurrent(m_windowContext.get());
    m_picture.Delete();
    m_windowImage.Delete();
    TheError().Show();
}

CRect OpGL::ImageSize(CRect& out, const CRect& in, int forPrint)
{
    // in is not read after this copy, which lets PrintSize pass one rectangle as both arguments.
    out = in;
    // Also keeps the width above zero for the division by w below.
    if (out.IsRectEmpty())
        out = CRect(0, 0, 10, 10);
    EnvOpenGL& env = TheEnvOpenGL();
    int n = forPrint ? env.ImageSizePrint() : env.ImageSizeFile();
    // A bad setting never makes a negative or huge picture.
    if (n < 2)
        n = 100;
    n = std::min(n, kMaxImageSide);
    if (n % 4 != 0)
        n += 4;
    const int square = forPrint ? env.ImageSquarePrint() : env.ImageSquareFile();
    const int64_t w = out.Width(), h = out.Height();
    out.right = out.left + n;
    // Keeps the proportions of the rectangle: 800 x 600 with n = 1500 gives a height of 1500 * 600
    // / 800 = 1125. The product is taken in 64 bits so that it cannot overflow an int.
    out.bottom = square ? out.top + n : LONG(out.top + int64_t(n) * h / w);
    return out;
}

int OpGL::InitMemDC(int width, int height)
{
    Error& error = TheError();
    // An error left by earlier work (a file looked for and missing) is not
    // the picture's: its checks report its own calls.
    SetLastError(0);
    PIXELFORMATDESCRIPTOR format;
    {
        // Held over reading and changing the shared record, then dropped: the GDI calls below work
        // on the local copy and do not block other threads. Without a setting the record's own
        // colour bits are asked for again.
        std::lock_guard guard(Records().lock);
        PIXELFORMATDESCRIPTOR& record = Records().memoryFormat;
        record.cColorBits = BYTE(Profile().GetInt(L"OpenGL\\2010_07_30", L"PFD_ColorBits", record.cColorBits));
        format = record;
    }
    // Read for the record only: the picture is always 32 bits.
    Profile().GetInt(L"Debug\\OpenGL_2010_07_30", L"BMI_BitCount", 16);
    if (!m_picture.Create(width, height, kPictureBits)) {
        error.Add(L"InitMemDC CreateDIBSection");
        error.Show();
        return 0;
    }
    error.Check(L"InitMemDC CreateDIBSection");
    error.Check(L"InitMemDC SelectObject");
    HDC dc = m_picture.GetCDC()->GetSafeHdc();
    const int index = ChoosePixelFormat(dc, &format);
    if (!index) {
        error.Add(L"InitMemDC --- Begin ChoosePixelFormat ----");
        m_picture.Delete();
        return 0;
    }
    error.Check(L"InitMemDC ChoosePixelFormat");
    // Replaces the request with what the chosen index really offers, so that the record saved
    // below is the real format.
    DescribePixelFormat(dc, index, sizeof(format), &format);
    error.Check(L"InitMemDC DescribePixelFormat");
    if (!SetPixelFormat(dc, index, &format) && !TryPixelFormats(dc, &format)) {
        error.Add(L"InitMemDC --- DescribeAnd...PixelFormat ----");
        m_picture.Delete();
        return 0;
    }
    {
        std::lock_guard guard(Records().lock);
        Records().memoryFormat = format;
    }
    m_memContext = GLContext::Create(kDepthBits);
    if (!m_memContext) {
        error.Add(L"InitMemDC --- Begin wglCreatContext(MemDC)");
        m_picture.Delete();
        return 0;
    }
    error.Check(L"InitMemDC wglCreateContext");
    const int w = m_picture.GetWidth(), h = m_picture.GetHeight();
    // The context draws straight into the picture's pixels, so the picture must not be deleted
    // while the context is current. Size and row length come from the picture itself.
    if (!m_memContext->MakeCurrent(m_picture.GetBits(), w, h, DibRowBytes(w, kPictureBits))) {
        error.Add(L"InitMemDC --- Begin wglMakeCurrent");
        // The context goes before the pixels it was to draw into.
        m_memContext.reset();
        m_picture.Delete();
        return 0;
    }
    error.Check(L"InitMemDC wglMakeCurrent");
    error.Show();
    return 1;
}

int OpGL::TermMemDC()
{
    Error& error = TheError();
    // Must precede the deletion of the picture below. A missing picture is reported, but the
    // cleanup still runs and returns 1.
    ReleaseIfCurrent(m_memContext.get());
    if (!m_picture.GetBitmapInfo())
        error.Add(L"OpGL::TermMemDC .... BMI == NULL");
    error.Check(L"TermMemDC Start");
    m_picture.Delete();
    m_memContext.reset();
    error.Check(L"TermMemDC End  ");
    error.Show();
    return 1;
}

int OpGL::Draw(CDC* target, int left, int top, int right, int bottom)
{
    Error& error = TheError();
    // Completes the drawing in the pixels before they are read.
    ReleaseIfCurrent(m_memContext.get());
    if (!m_picture.GetBitmapInfo()) {
        error.Add(L"OpGL::Draw ......... BMI == NULL");
        return 0;
    }
    if (!target)
        return 0;
    SetLastError(0);
    const int rows = m_picture.StretchTo(target, left, top, right, bottom, SRCCOPY);
    error.Check(L"OpGL::Draw StretchBltMode");
    if (rows == int(GDI_ERROR))
        AddErrorWithSystemText(L"OpGL::Draw StretchDIBits failed 0x%08x\n", L"デバイスへの出力に失敗しました\n");
    error.Check(L"OpGL::Draw StretchDIBits");
    error.Show();
    return rows == int(GDI_ERROR) ? 0 : 1;
}

int OpGL::CopyClipboard(CDC* reference)
{
    Error& error = TheError();
    ReleaseIfCurrent(m_memContext.get());
    if (!m_picture.GetBitmapInfo()) {
        error.Add(L"OpGL::CopyClipboard  BMI == NULL");
        return 0;
    }
    error.Check(L"CopyClipboard Start");
    const int done = m_picture.CopyClipboard(reference);
    error.Check(L"CopyClipboard End");
    error.Show();
    return done;
}

int OpGL::SaveBitmap(const wchar_t*)
{
    TheError().Add(L"ビットマップデータの保存が組み込まれていません(Imageクラス)");
    TheError().Show();
    return 0;
}

CRect OpGL::PrintSize(CRect& out, CDC* printer)
{
    // At least 1, to avoid dividing by zero. ImageSize then sets the configured side, so the
    // divisor affects little but rounding: 4800 x 6400 halves to 2400 x 3200 and, with side 2000
    // and square off, ends as 2000 x 2666. Without a printer the empty rectangle becomes 10 x 10
    // there.
    const int r = std::max(1, Profile().GetInt(kSection981020, L"PrintRES", 2));
    out = CRect(0, 0, printer ? printer->GetDeviceCaps(HORZRES) / r : 0,
                printer ? printer->GetDeviceCaps(VERTRES) / r : 0);
    return ImageSize(out, out, 1);
}

int OpGL::Viewport(const EyeV&, const Box3&, const CRect& rect, double)
{
    // glOrtho and gluPerspective multiply onto the current matrix, so Projection relies on this
    // mode and identity.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const int w = rect.Width(), h = rect.Height();
    // A square viewport as long as the longer side, centred on the shorter one, lets Projection
    // use aspect 1 without distortion. For 400 x 300 it runs from y = -50 to 350, beyond the
    // picture above and below.
    if (w >= h)
        glViewport(rect.left, h / 2 - w / 2, w, (h / 2 + w / 2) - (h / 2 - w / 2));
    else
        glViewport(w / 2 - h / 2, rect.top, (h / 2 + w / 2) - (w / 2 - h / 2), h);
    return 1;
}

int OpGL::Projection(const EyeV& eye, const Box3& box, const CRect&, double zoom)
{
    const P3 c = (box.min + box.max) * 0.5;
    // From the eye's real point: the stored position is relative to the centre.
    const double d = eye.EyePoint().Distance(c);
    const double g = (box.max - box.min).Length();
    // A full diagonal either side of the centre holds the box from whatever direction it is seen:
    // distance 300 and diagonal 100 give 200 to 400.
    double zNear = d - g, zFar = d + g;
    // An eye near or inside the box would put the near plane at or behind it, which a perspective
    // projection cannot take.
    if (!(zNear > 0))
        zNear = 0.1;
    if (!(zFar > 0))
        zFar = g;
    // A larger factor widens the view and so shrinks the model: zoom 1 with the default 1.3 leaves
    // a margin round the box. The near and far planes keep the distances of the unscaled box.
    zoom *= TheEnvOpenGL().OrthoExtentZoom();
    Box3 scaled = box;
    scaled.ScaleAbout(zoom, c);
    if (eye.m_kind == 'P') {
        Box2 b;
        EyeM::EyeM_Copy(eye).ProjectBox(scaled.min, scaled.max, b);
        // Half the longer projected side serves both axes, matching the square viewport: a 40 x 20
        // projection gets 40 x 40 round its middle.
        const double half = std::max(b.maxX - b.minX, b.maxY - b.minY) / 2;
        const double mx = (b.minX + b.maxX) / 2, my = (b.minY + b.maxY) / 2;
        glOrtho(mx - half, mx + half, my - half, my + half, zNear, zFar);
    } else {
        // GLU wants degrees, hence the conversion from radians.
        gluPerspective(eye.FieldOfView(scaled) * 180 / std::numbers::pi, 1, zNear, zFar);
    }
    return 1;
}

int OpGL::SetView(const EyeV& eye, const Box3& box, const CRect& rect, double zoom)
{
    // First, because it loads the identity that Projection multiplies onto.
    Viewport(eye, box, rect, zoom);
    return Projection(eye, box, rect, zoom);
}

int OpGL::SetEye(const EyeV& eye, const Box3& box)
{
    // Left in this mode on return, so that SetLight and the drawing calls work with the matrix set
    // here.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    P3 t = eye.m_center;
    // from is t plus the eye's offset, so this moves eye and target together and keeps the viewing
    // direction.
    if (eye.m_kind == 'P')
        t = t - (box.min + box.max) * 0.5;
    const P3 from = eye.m_pos + t;
    // Z is up unless the eye lies straight above or below the target; there Z would be parallel to
    // the line of sight and gluLookAt would have no usable up vector, so Y is taken.
    const bool tilted = eye.m_pos.x != 0 || eye.m_pos.y != 0;
    gluLookAt(from.x, from.y, from.z, t.x, t.y, t.z, 0, tilted ? 0 : 1, tilted ? 1 : 0);
    return 1;
}

int OpGL::ClearBack(const BYTE* rgb)
{
    float colour[4];
    {
        std::lock_guard guard(Records().lock);
        float* c = Records().clearColour;
        // A given colour changes red, green and blue and leaves the alpha. Without one, the first
        // clear of this object reads the settings, falling back on the system's window colour;
        // later clears reuse the shared colour, which another OpGL may have changed meanwhile.
        if (rgb) {
            for (int i = 0; i < 3; ++i)
                c[i] = rgb[i] / 255.0f;
        } else if (!m_cleared) {
            const DWORD sys = GetSysColor(COLOR_WINDOW);
            c[0] = float(AppDouble(L"ClearColorR", GetRValue(sys) / 255.0));
            c[1] = float(AppDouble(L"ClearColorG", GetGValue(sys) / 255.0));
            c[2] = float(AppDouble(L"ClearColorB", GetBValue(sys) / 255.0));
            c[3] = float(AppDouble(L"ClearColorA", 0));
        }
        // Copied out so that the lock is not held during the OpenGL calls.
        std::copy(c, c + 4, colour);
    }
    const int shadeModel = Profile().GetInt(kSection981020, L"ShadeModel", GL_SMOOTH);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    {
        Abort guard(L"ClearBack_::glClear", 1);
        // Leaves before m_cleared is set, so the next call without a colour reads the settings
        // again.
        if (!guard.CanRun())
            return 0;
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glShadeModel(GLenum(shadeModel));
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    m_cleared = 1;
    return 1;
}

int OpGL::SetLight(const P3* position)
{
    const GLfloat ambient[4] = {float(AppDouble(L"Light0AmbientR", 0.6)), float(AppDouble(L"Light0AmbientG", 0.6)),
                                float(AppDouble(L"Light0AmbientB", 0.6)), float(AppDouble(L"Light0AmbientA", 1))};
    const GLfloat diffuse[4] = {float(AppDouble(L"Light0DiffuseR", 1)), float(AppDouble(L"Light0DiffuseG", 1)),
                                float(AppDouble(L"Light0DiffuseB", 1)), float(AppDouble(L"Light0DiffuseA", 1))};
    // With W at its default 0 OpenGL takes X, Y, Z as a direction towards a distant light, not a
    // place. A given position replaces only X, Y and Z.
    GLfloat place[4] = {float(AppDouble(L"Light0PositionX", 1)), float(AppDouble(L"Light0PositionY", 1)),
                        float(AppDouble(L"Light0PositionZ", 1)), float(AppDouble(L"Light0PositionW", 0))};
    if (position) {
        place[0] = float(position->x);
        place[1] = float(position->y);
        place[2] = float(position->z);
    }
    // True when at least two of the three components are zero: (0, 0, 1) is on an axis, (1, 1, 0)
    // is not.
    const bool onAxis = (place[0] == 0 && (place[1] == 0 || place[2] == 0)) || (place[1] == 0 && place[2] == 0);
    if (onAxis) {
        // Material state persists between calls, so the highlight has to be switched off
        // explicitly here.
        const GLfloat none[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT, GL_SPECULAR, none);
    } else {
        const GLfloat white[4] = {1, 1, 1, 1};
        glMaterialfv(GL_FRONT, GL_SPECULAR, white);
        glMaterialf(GL_FRONT, GL_SHININESS, 100);
    }
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // OpenGL transforms the position by the modelview matrix in force at this call, so SetEye must
    // come first for the light to stay fixed to the model.
    glLightfv(GL_LIGHT0, GL_POSITION, place);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    return 1;
}

int OpGL::SetColor16(int index)
{
    const COLORREF c = Color16ToRGB(index);
    return SetMaterial(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1);
}

int OpGL::SetMaterial(float r, float g, float b, float a)
{
    const GLfloat colour[4] = {r, g, b, a};
    // The diffuse material counts while lighting is on, the plain colour below while it is off;
    // setting both makes the call work in either state.
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glColor4fv(colour);
    return 1;
}

int OpGL::Line(const P3& a, const P3& b)
{
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
    return 1;
}

int OpGL::Triangle(const P3& a, const P3& b, const P3& c)
{
    // The repeated corner makes the second cross product in QuadNormal zero, so the normal is that
    // of the triangle.
    return TexturedQuad(a, b, c, c);
}

P3 OpGL::QuadNormal(const P3& p1, const P3& p2, const P3& p3, const P3& p4)
{
    // Sums the normals of the two triangles sharing the diagonal p1-p3, each weighted by its area,
    // so a slightly bent quad gets an average. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0)
    // gives (0,0,1) twice and so (0,0,1): corners running anticlockwise face the viewer.
    return ((p2 - p1).Cross(p3 - p1) + (p3 - p1).Cross(p4 - p1)).Unit();
}

int OpGL::TexturedQuad(const P3& p1, const P3& p2, const P3& p3, const P3& p4)
{
    const P3 corners[4] = {p1, p2, p3, p4};
    const P3 normal = QuadNormal(p1, p2, p3, p4);
    // These corner values are sent only while 2D texturing is off; otherwise FaceTexCoords
    // overwrites them all.
    double tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (glIsEnabled(GL_TEXTURE_2D))
        FaceTexCoords(corners, normal, m_textureWidth, tex);
    glBegin(GL_QUADS);
    // Set once before the vertices, it stays current for all four, which shades the face flat.
    glNormal3d(normal.x, normal.y, normal.z);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2d(tex[i][0], tex[i][1]);
        glVertex3d(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
    return 1;
}
