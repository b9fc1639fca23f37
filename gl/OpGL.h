// The OpenGL renderer of the program's pictures. Off screen: InitMemDC makes
// a 32-bit picture (a memory DC with a DIB section) and an OSMesa context on
// it, current on the calling thread; the caller clears, sets view, eye and
// light, draws, and copies the picture with Draw or CopyClipboard before
// TermMemDC. In window mode the OSMesa context renders into the window's
// back-buffer image between MakeCurrent (tag) and MakeCurrent (null), which
// shows the finished frame in the window.
//
// Every step reports to the program's error collector. The drawing
// operations do not flush after each primitive: the picture is complete
// after the caller's glFlush or glFinish, or when the context is released.
#pragma once

#include <memory>

#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "platform/CDC.h"
#include "platform/PixelFormat.h"
#include "platform/WindowStructs.h"
#include "system/P3.h"

class CWnd;
class GLContext;

class OpGL {
public:
    // Texture sizes 1.0, everything else empty.
    OpGL();
    // Shows what the error collector holds; frees a picture or a window
    // context still held.
    virtual ~OpGL();
    OpGL(const OpGL&) = delete;
    OpGL& operator=(const OpGL&) = delete;

    // ---- window mode
    // Stores the window ("OpGL の  Wnd  が既に初期化されてる" when one is set). 1.
    virtual int SetWnd(CWnd* wnd);
    // Adds WS_CLIPSIBLINGS and WS_CLIPCHILDREN. 1.
    virtual int PreCreateWindow(CREATESTRUCT& cs);
    // The window's pixel format and context (CreateContext); 0 on failure.
    virtual int OnCreate(CREATESTRUCT* cs, const PIXELFORMATDESCRIPTOR* format = nullptr);
    // Frees the window context and the current DC. 1.
    virtual int OnDestroy();
    // 1 without erasing.
    virtual int OnEraseBkgnd(CDC*) { return 1; }
    // Keeps the size when both sides are positive. 1.
    virtual int OnSize(UINT type, int width, int height);
    // A print picture of PrintSize (InitMemDC). 1.
    virtual int OnBeginPrinting(CDC* printer, CPrintInfo* info);
    virtual int OnEndPrinting(CDC* printer, CPrintInfo* info);
    // Draw into the print info's drawing rectangle. 1.
    virtual int OnPrint(CDC* printer, CPrintInfo* info);

    // ---- off-screen picture
    // The file (or print) picture size for the rectangle in: "ImageSizeFile"
    // (or "ImageSizePrint") wide, below 2 taken as 100 and above 16384 as
    // 16384, raised by 4 when not a multiple of 4; square, or of in's aspect
    // ratio. An empty in counts as 10 x 10. Returns out.
    virtual CRect ImageSize(CRect& out, const CRect& in, int forPrint);
    // A width x height picture (each raised to 1) and a context current on it.
    // 0, keeping no picture, when either cannot be made.
    virtual int InitMemDC(int width, int height);
    // Frees the picture and its context; "OpGL::TermMemDC .... BMI == NULL"
    // without one. 1.
    virtual int TermMemDC();
    // The picture fitted and centred into the rectangle (an empty one: its own
    // size at the origin); releases the context from the thread. 0 without a
    // picture ("OpGL::Draw ......... BMI == NULL") or target, else 1.
    virtual int Draw(CDC* target, int left, int top, int right, int bottom);
    // The picture on the clipboard; releases the context. 0 without a picture
    // ("OpGL::CopyClipboard  BMI == NULL"), else 1.
    virtual int CopyClipboard(CDC* reference);
    // Saving is not built in: reports so and returns 0.
    virtual int SaveBitmap(const wchar_t* path);
    // The printer's pixels divided by "PrintRES" (at least 1), through
    // ImageSize for print. Returns out.
    virtual CRect PrintSize(CRect& out, CDC* printer);

    // ---- window drawing brackets
    // With a tag: begins a drawing into the window (current DC, context bound
    // to the back-buffer image). With null: ends it and shows the frame, under
    // the "::SwapBuffers" crash guard (0 when the guard says not to run).
    virtual int MakeCurrent(void* tag);
    virtual void* GetCurrentTag() const { return m_currentTag; }
    virtual PIXELFORMATDESCRIPTOR DefaultPixelFormat() const;

    // ---- view and scene
    // A square viewport as large as the longer side, centred on the shorter.
    virtual int Viewport(const EyeV& eye, const Box3& box, const CRect& rect, double zoom);
    // glOrtho of the projected box (kind 'P') or gluPerspective, near and far
    // measured from the eye point (centre + position) to the box centre.
    virtual int Projection(const EyeV& eye, const Box3& box, const CRect& rect, double zoom);
    virtual int SetView(const EyeV& eye, const Box3& box, const CRect& rect, double zoom);
    virtual int SetEye(const EyeV& eye, const Box3& box);
    // Clears colour and depth with the program-wide clear colour: rgb bytes
    // given, else the settings on the first clear of this object. 0 when the
    // "ClearBack_::glClear" crash guard says not to run.
    virtual int ClearBack(const BYTE* rgb);
    // Light 0 from the settings, its x, y, z replaced by the position given.
    virtual int SetLight(const P3* position);
    // The palette colour through SetMaterial.
    virtual int SetColor16(int index);
    int SetPaletteColor(int index) { return SetColor16(index); }

    // The front material's diffuse colour and the current colour become
    // (r, g, b, a), each 0..1. 1.
    virtual int SetMaterial(float r, float g, float b, float a);
    // One line segment from a to b. 1.
    virtual int Line(const P3& a, const P3& b);
    int Lines(const P3& a, const P3& b) { return Line(a, b); }
    // The triangle (a, b, c), drawn as TexturedQuad (a, b, c, c). 1.
    virtual int Triangle(const P3& a, const P3& b, const P3& c);
    // One quadrilateral p1..p4 with the unit normal of
    // (p2 - p1) x (p3 - p1) + (p3 - p1) x (p4 - p1) (zero for a degenerate
    // face). While GL_TEXTURE_2D is enabled, a corner's texture coordinates
    // are its point as a parallel eye placed on the normal projects it, divided
    // by the texture width (1 when that is not above 0); otherwise the corners
    // get (0, 0), (1, 0), (1, 1), (0, 1). 1.
    virtual int TexturedQuad(const P3& p1, const P3& p2, const P3& p3, const P3& p4);
    // TexturedQuad's normal of the corners.
    static P3 QuadNormal(const P3& p1, const P3& p2, const P3& p3, const P3& p4);
    // The text's outline glyphs (codes 0..127), one em high times scale,
    // standing upright along the direction from the position. Makes the font
    // lists ("Ariel") first; 0 when they cannot be made.
    virtual int Text3D(const P3& position, const wchar_t* text, double scale, const P3& direction);

    // ---- window context
    virtual int CreateContext(const PIXELFORMATDESCRIPTOR* format);
    virtual int SetupPixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format);
    // 128 display lists of the face's glyphs at lfHeight -12, one em = 1
    // unit, extruded by extrusion towards -z. Needs a begun drawing. 1 (the
    // base stays 0 when the glyphs cannot be had); 0 without a current DC or
    // lists.
    virtual int MakeFontList(const wchar_t* face, float extrusion);

    // The picture (null without one).
    MemoryDC* GetPicture() { return m_picture.GetBitmapInfo() ? &m_picture : nullptr; }
    // The window's back-buffer image (empty before the first drawing).
    MemoryDC& GetWindowImage() { return m_windowImage; }
    UINT GetFontListBase() const { return m_fontListBase; }
    int IsDoubleBuffered() const { return m_doubleBuffered; }
    CDC* GetCurrentDC() const { return m_currentDC.get(); }

    // The length in model units that one texture repeat covers.
    double m_textureWidth = 1.0;
    double m_textureHeight = 1.0;

private:
    int BeginWindowDrawing(void* tag);
    int EndWindowDrawing();
    void ReportEndWithoutBegin();
    void DeleteFontLists();

    CWnd* m_wnd = nullptr;
    std::unique_ptr<CDC> m_currentDC;
    std::unique_ptr<GLContext> m_windowContext;
    MemoryDC m_windowImage;
    MemoryDC m_picture;
    std::unique_ptr<GLContext> m_memContext;
    void* m_currentTag = nullptr;
    int m_cleared = 0;
    int m_width = 0;
    int m_height = 0;
    int m_doubleBuffered = 0;
    UINT m_fontListBase = 0;
};

// Tries the formats 1 to n of the context (n the count DescribePixelFormat
// gives) until SetPixelFormat takes one; the record then describes it. 0,
// with "SetPixelFomat failed 0x%08x\n" and the system's text reported, when
// none is taken.
int TryPixelFormats(HDC dc, PIXELFORMATDESCRIPTOR* format);
// The window and printer pixel format record.
PIXELFORMATDESCRIPTOR WindowPixelFormat();
// The printer's pixel format (that of DefaultPixelFormat). 1, else 0 with
// the texts reported.
int SetupPrinterPixelFormat(HDC dc);

// The program-wide memory pixel format record (a copy).
PIXELFORMATDESCRIPTOR GetMemoryPixelFormat();
// The program-wide clear colour (red, green, blue, alpha).
void GetClearColor(float out[4]);
// Back to their start values (tests).
void ResetOpGLRecords();
