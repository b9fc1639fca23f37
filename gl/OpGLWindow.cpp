// The window mode of the renderer, its printing handlers and the pixel
// formats of its window and printer contexts.
#include "gl/OpGL.h"

#include "platform/CDC.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/Wnd.h"
#include "system/Abort.h"
#include "system/Error.h"

namespace {

// Depth bits asked of GLContext::Create in CreateContext, whatever depth the caller's pixel format
// record names.
constexpr int kWindowDepthBits = 24;

} // namespace

PIXELFORMATDESCRIPTOR OpGL::DefaultPixelFormat() const
{
    return WindowPixelFormat();
}

int OpGL::SetWnd(CWnd* wnd)
{
    // A second window is reported but still replaces the first.
    if (m_wnd)
        TheError().Add(L"OpGL の  Wnd  が既に初期化されてる");
    m_wnd = wnd;
    return 1;
}

int OpGL::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return 1;
}

int OpGL::OnCreate(CREATESTRUCT*, const PIXELFORMATDESCRIPTOR* format)
{
    TheError().Check(L"OnCreate Start");
    if (!CreateContext(format)) {
        TheError().Show();
        return 0;
    }
    TheError().Check(L"OnCreate End  ");
    return 1;
}

int OpGL::OnDestroy()
{
    // The context is unbound before it is destroyed, so the thread is not left with a current
    // context that no longer exists.
    if (m_windowContext && GLContext::Current() == m_windowContext.get())
        GLContext::ReleaseCurrent();
    if (!m_windowContext)
        TheError().Add(L"OpGL wglDeleteContext");
    // The font lists belong to the window context and go with it.
    m_windowContext.reset();
    // Text3D takes base 0 as "no lists yet", so a later window context gets lists of its own.
    m_fontListBase = 0;
    m_currentDC.reset();
    m_windowImage.Delete();
    TheError().Show();
    return 1;
}

int OpGL::OnSize(UINT, int width, int height)
{
    // A minimised window reports 0 x 0; the last real size then stays in force for the back-buffer
    // image.
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
    }
    return 1;
}

// The picture made here lives across the OnPrint calls until OnEndPrinting frees it.
int OpGL::OnBeginPrinting(CDC* printer, CPrintInfo*)
{
    CRect r;
    PrintSize(r, printer);
    InitMemDC(r.Width(), r.Height());
    return 1;
}

int OpGL::OnEndPrinting(CDC*, CPrintInfo*)
{
    TermMemDC();
    return 1;
}

int OpGL::OnPrint(CDC* printer, CPrintInfo* info)
{
    // Without print info the rectangle is empty, which Draw takes as the picture's own size at the
    // origin.
    const CRect r = info ? info->m_rectDraw : CRect();
    Draw(printer, r.left, r.top, r.right, r.bottom);
    return 1;
}

int OpGL::SetupPixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format)
{
    Error& error = TheError();
    error.Check(L"OnCreate  SetPixelFomat Start");
    PIXELFORMATDESCRIPTOR f = format ? *format : DefaultPixelFormat();
    // The flag follows the requested record, not the format that ChoosePixelFormat settles on.
    if (f.dwFlags & PFD_DOUBLEBUFFER)
        m_doubleBuffered = 1;
    error.Check(L"OnCreate  ::ChoosePixelFormat Start");
    const int index = ChoosePixelFormat(dc, &f);
    if (!index) {
        error.Add(L"OpGL ChoosePixelFormat");
        return 0;
    }
    error.Check(L"OnCreate  ::ChoosePixelFormat");
    if (!SetPixelFormat(dc, index, &f)) {
        error.Add(L"OpGL SetPixelFormat");
        return 0;
    }
    error.Check(L"OnCreate  SetPixelFomat");
    return 1;
}

int OpGL::CreateContext(const PIXELFORMATDESCRIPTOR* format)
{
    // This DC is needed only while the pixel format is set; each drawing later opens its own in
    // BeginWindowDrawing.
    CClientDC dc(m_wnd);
    if (!dc.GetSafeHdc()) {
        TheError().Add(L"OpGL---GetSafeHdc----");
        return 0;
    }
    if (!SetupPixelFormat(dc.GetSafeHdc(), format))
        return 0;
    // The context gets no pixels yet: BeginWindowDrawing hands it the image's bits at each
    // MakeCurrent.
    m_windowContext = GLContext::Create(kWindowDepthBits);
    if (!m_windowContext) {
        TheError().Add(L"OpGL wglCreateContext");
        return 0;
    }
    return 1;
}

int OpGL::MakeCurrent(void* tag)
{
    return tag ? BeginWindowDrawing(tag) : EndWindowDrawing();
}

int OpGL::BeginWindowDrawing(void* tag)
{
    Error& error = TheError();
    // A drawing still open is reported, not refused: the new DC replaces the old one and the new
    // tag is taken.
    if (m_currentTag)
        error.Add(L"OpGL MakeCurrent(TRUE) \nＲＣをカレントから外されていない");
    if (m_currentDC)
        error.Add(L"OpGL MakuCurrent(TRUE) \n CurrentDC != NULL");
    m_currentDC = std::make_unique<CClientDC>(m_wnd);
    if (!m_currentDC->GetSafeHdc()) {
        m_currentDC.reset();
        error.Add(L"OpGL ClientDC");
        return 0;
    }
    // Before the first OnSize with positive sides both are 0, so the window itself is asked.
    int w = m_width, h = m_height;
    if (w <= 0 || h <= 0) {
        CRect client;
        m_wnd->GetClientRect(&client);
        w = client.Width();
        h = client.Height();
    }
    // The window's back buffer: the frame shows when the drawing ends.
    if (m_windowImage.GetWidth() != w || m_windowImage.GetHeight() != h)
        m_windowImage.Create(w, h, 32);
    // The size is read back from the image, so that the width, height and row bytes given to the
    // context describe the buffer it writes into.
    const int iw = m_windowImage.GetWidth(), ih = m_windowImage.GetHeight();
    if (!m_windowContext || !m_windowImage.GetBits()
        || !m_windowContext->MakeCurrent(m_windowImage.GetBits(), iw, ih, DibRowBytes(iw, 32))) {
        error.Add(L"OpGL wglMakeCurrent");
        return 0;
    }
    // Set only once the context is bound, so a failed begin does not store its tag.
    m_currentTag = tag;
    return 1;
}

void OpGL::ReportEndWithoutBegin()
{
    Error& error = TheError();
    error.Add(L"OpGL MakeCurrent(FALSE)\nＲＣをカレントにしていない");
    if (!m_currentDC)
        error.Add(L"OpGL MakuCurrent(FALSE) CurrentDC==NULL");
    if (!m_currentDC || !m_currentDC->GetSafeHdc())
        error.Add(L"OpGL wglMakeCurrent GetSafeHdc");
}

int OpGL::EndWindowDrawing()
{
    // Reported only when there is neither a tag nor any current context on the thread; the steps
    // below run either way.
    if (!m_currentTag && !GLContext::Current())
        ReportEndWithoutBegin();
    {
        Abort guard(L"::SwapBuffers", 1);
        if (!guard.CanRun())
            return 0;
        // Only this object's own context is released and shown; another one current on the thread
        // stays bound, and the image is not copied.
        const bool ours = m_windowContext && GLContext::Current() == m_windowContext.get();
        // Releasing completes the picture, so it must come before StretchTo reads the image.
        if (ours)
            GLContext::ReleaseCurrent();
        else
            TheError().Add(L"OpGL wglMakeCurrent");
        // The swap: the finished frame goes to the window in one copy.
        if (ours && m_currentDC)
            m_windowImage.StretchTo(m_currentDC.get(), 0, 0, m_windowImage.GetWidth(), m_windowImage.GetHeight(),
                                    SRCCOPY);
    }
    // The DC is the copy's target, so it is let go only after the frame is shown.
    m_currentDC.reset();
    m_cleared = 0;
    TheError().Show();
    m_currentTag = nullptr;
    return 1;
}
