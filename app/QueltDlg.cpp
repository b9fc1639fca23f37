#include "app/QueltDlg.h"

#include <chrono>
#include <cmath>
#include <new>

#include "app/CompanionWindow.h"
#include "app/DropFiles.h"
#include "app/FontOline.h"
#include "app/QueltIcon.h"
#include "draw2d/PreviewCache.h"
#include "image/FilePreview.h"
#include "meshio/EFK.h"
#include "meshio/STL.h"
#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
#include "outline/Thickness.h"
#include "platform/Cursors.h"
#include "platform/FreeHeap.h"
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/PeerWindows.h"
#include "platform/WindowChannel.h"
#include "productdata/EnvPathKAVO.h"
#include "system/FVersion.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/SysInfo.h"
#include "web/UpdateCheck.h"
#include "web/VersionTexts.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
const wchar_t kDialogFace[] = L"ＭＳ Ｐゴシック";
// The message of a file whose reading ran out of memory, before its path.
const wchar_t kOutOfMemoryText[] = L"メモリが足りないため、このファイルを読み込めません\n";
// The message of a model file read only up to where it was cut, before its path.
const wchar_t kCutFileText[] = L"ファイルが途中で切れています。読めたところまで表示します\n";

P3 SizeOf(const Box3& box) { return {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z}; }

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Whether the parts' OpenGL drawing shows anything of the model: it draws
// 3D faces, lines and edges, not the outline faces of polyline models.
bool DrawsInGL(const PartsA& model)
{
    return model.GetFaceCount() > 0 || model.GetLineCount() > 0 || model.GetEdgeCount() > 0;
}

// The command ranges of the zoom's and the eye's menus.
bool IsZoomCommand(UINT id) { return id >= 40000 && id <= 40020; }
bool IsEyeCommand(UINT id) { return id >= 41000 && id <= 41489; }

double SteadyMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The product's data folders, then the user's: each found, proposed or
// asked for. The user folders are checked even when the product folders'
// browser was cancelled.
void CheckDataFolders()
{
    EnvPathKAVO finder;
    finder.CheckKAVOFolders();
    finder.CheckUserFolders();
}

} // namespace

DialogTemplate QueltDlgTemplate()
{
    DialogTemplate t;
    t.caption = L"TVK として出力";
    t.fontFace = kDialogFace;
    t.cx = 320;
    t.cy = 200;
    t.resizable = true;
    t.acceptFiles = true;
    t.items = {
        {IDOK, DialogItemKind::DefPushButton, L"OK", 260, 0, 50, 14, true},
        {IDCANCEL, DialogItemKind::PushButton, L"終了(&Q)", 0, 0, 30, 14},
        {IDC_QUELT_VIEW, DialogItemKind::BlackFrame, L"", 0, 13, 198, 140},
        {IDC_QUELT_TO_TVK, DialogItemKind::PushButton, L"&TVK に", 34, 0, 45, 14},
        {IDC_QUELT_THICKNESS, DialogItemKind::PushButton, L"厚みを与える(&T)", 79, 0, 61, 14},
        {IDC_QUELT_ROTATE, DialogItemKind::PushButton, L"&X 90 度回転", 143, 0, 50, 14},
        {IDC_QUELT_TEXT, DialogItemKind::PushButton, L"文字列入力(&O)", 201, 0, 50, 14},
    };
    return t;
}

DialogTemplate AboutDlgTemplate()
{
    DialogTemplate t;
    t.caption = L"ﾊﾞｰｼﾞｮﾝ情報";
    t.fontFace = kDialogFace;
    t.cx = 293;
    t.cy = 56;
    t.items = {
        {-1, DialogItemKind::Icon, L"", 11, 17, 20, 20, false, IDR_MAINFRAME},
        {1001, DialogItemKind::CenteredStatic, L"Quelt Version 1.0", 38, 15, 222, 8},
        {1002, DialogItemKind::CenteredStatic, L"", 38, 30, 222, 8},
        {IDOK, DialogItemKind::DefPushButton, L"OK", 266, 17, 20, 20},
    };
    return t;
}

std::wstring TypedTextName(const std::wstring& face, const std::wstring& text)
{
    std::wstring name = face + L"\r\n" + text;
    ReplaceAll(name, L"\r\n", L"\t");
    ReplaceAll(name, L"\r", L"  ");
    ReplaceAll(name, L"\n", L"  ");
    return name;
}

std::vector<std::wstring> GetDroppedFiles(HDROP drop)
{
    std::vector<std::wstring> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), UINT(name.size())));
        names.push_back(name);
    }
    return names;
}

// ---- CQueltDlg ----

template <typename Command> void CQueltDlg::RunAlone(Command command, Work work)
{
    if (m_running) {
        RefuseWhileBusy();
        return;
    }
    CWnd* main = AfxGetMainWnd();
    const CString title = main ? main->GetWindowText() : CString();
    m_running = true;
    if (work != Work::Modal)
        m_progress.BeginWork(work == Work::Cancellable);
    // A cancelled work leaves its progress in the title: the draw that
    // stopped it did not end as usual.
    auto end = [&] {
        m_progress.EndWork();
        m_running = false;
        if (main && main->GetSafeHwnd() && main->GetWindowText() != title)
            main->SetWindowText(title);
    };
    try {
        command();
    } catch (...) {
        end();
        throw;
    }
    end();
}

bool CQueltDlg::DeferWhileRunning(const MSG& msg)
{
    if (!m_running)
        return false;
    // Posted again it comes after the events of this turn: at the next
    // progress draw, or once the command has ended.
    PostMessage(GetSafeHwnd(), msg.message, msg.wParam, msg.lParam);
    return true;
}

void CQueltDlg::RefuseWhileBusy()
{
    if (m_refusing)
        return;
    m_refusing = true;
    LogMessageBox(kBusyText, MB_OK);
    m_refusing = false;
}

CQueltDlg::CQueltDlg(CWnd* parent)
    : CDialog(QueltDlgTemplate(), parent), m_hIcon(MakeQueltIcon()), m_paintClock(SteadyMilliseconds)
{
    m_zoom.Attach(this, &m_map);
    m_eyeChg.SetWnd(this);
    m_eyeChg.SetEye(EyeV::EyeV_Preset('R'));
    m_eyeChg.SetBox({{0, 0, 0}, {1, 1, 1}});
    m_eyeChg.SetDragTurn(1);
    m_zoom.AttachEye(this, &m_map, &m_eyeChg);
    // The companion takes patterns from the data folders: they must be set.
    if (FindCompanionWindow())
        CheckDataFolders();
}

CQueltDlg::~CQueltDlg() { DestroyIcon(m_hIcon); }

void CQueltDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_QUELT_ROTATE, m_rotate);
    DDX_Control(dx, IDC_QUELT_TO_TVK, m_toTVK);
    DDX_Control(dx, IDC_QUELT_THICKNESS, m_thickness);
    DDX_Control(dx, IDC_QUELT_VIEW, m_view);
}

BOOL CQueltDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowMessageHandler(GetSafeHwnd(), [this](const MSG& msg) { return OnWindowMessage(msg); });
    // Popups the dialog owns (the eye's user-eye lists among them) ask it for
    // their items' state before they open.
    SetCommandUIHandler(GetSafeHwnd(), [this](CCmdUI& ui) { return OnUpdateCommand(ui); });
    AppendSystemMenuItem(IDM_ABOUTBOX, L"ﾊﾞｰｼﾞｮﾝ情報(&A)...");
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowPos(GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Other programs reach the dialog through its record and its channel.
    RegisterPeerWindow(GetSafeHwnd());
    SetProgressSink(&m_progress);
    PlaceView();
    // Once a day, before the dialog shows: a look at the update page.
    CheckUpdateDaily();
    SetWindowText((std::wstring(GetWindowText()) + VersionInfoTextWithDpi()).c_str());
    RefreshModel();
    Profile(L"").RestoreDialogPosition(this, L"CQueltDlg");
    return TRUE;
}

void CQueltDlg::OnDestroy()
{
    // The handler is kept by window handle: a later window may get this one.
    SetCommandUIHandler(GetSafeHwnd(), nullptr);
    UnregisterPeerWindow(GetSafeHwnd());
    SetProgressSink(nullptr);
    CDialog::OnDestroy();
    Profile(L"").SaveDialogPosition(this, L"CQueltDlg");
}

void CQueltDlg::OnCancel()
{
    // The dialog ends only between commands: it owns what they work on.
    if (m_running)
        m_progress.RequestCancel();
    else
        CDialog::OnCancel();
}

void CQueltDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (!m_view.GetSafeHwnd())
        return;
    PlaceView();
    m_view.ShowWindow(SW_HIDE);
    m_view.ShowWindow(SW_SHOW);
}

CRect CQueltDlg::ViewRect() const
{
    CRect r;
    if (!m_view.GetWindowRect(&r))
        return {};
    ScreenToClient(&r);
    return r;
}

void CQueltDlg::PlaceView()
{
    CRect client;
    GetClientRect(&client);
    const CRect view = ViewRect();
    m_view.MoveWindow(client.left + 1, view.top, client.Width() - 2, client.bottom - 1 - view.top);
}

void CQueltDlg::OnSysCommand(UINT id, LPARAM)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    }
}

BOOL CQueltDlg::OnCommand(int id, int code)
{
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_QUELT_TO_TVK: RunAlone([this] { OnToTVK(); }, Work::Cancellable); return TRUE;
    case IDC_QUELT_THICKNESS: RunAlone([this] { OnThickness(); }, Work::Long); return TRUE;
    case IDC_QUELT_ROTATE: RunAlone([this] { OnRotateX90(); }, Work::Long); return TRUE;
    case IDC_QUELT_TEXT: RunAlone([this] { OnTextInput(); }, Work::Modal); return TRUE;
    default: return FALSE;
    }
}

LRESULT CQueltDlg::RouteMouse(const MSG& msg, bool eyeFirst)
{
    if (eyeFirst)
        return m_eyeChg.OnMessage(msg) || m_zoom.OnMessage(msg);
    return m_zoom.OnMessage(msg) || m_eyeChg.OnMessage(msg);
}

LRESULT CQueltDlg::OnWindowMessage(const MSG& msg)
{
    switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        return RouteMouse(msg, false);
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
        return RouteMouse(msg, true);
    case WM_SYSCOMMAND:
        if (DeferWhileRunning(msg))
            return 1;
        OnSysCommand(UINT(msg.wParam), msg.lParam);
        return 1;
    case WM_QUERYDRAGICON:
        return LRESULT(reinterpret_cast<intptr_t>(OnQueryDragIcon()));
    case WM_CLOSE:
        // While a command runs a close request stops a drop's read or an
        // export, and waits for the end of any other command.
        if (!m_running)
            return 0;
        if (!m_progress.RequestCancel())
            DeferWhileRunning(msg);
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(DWORD(msg.wParam));
        if (IsZoomCommand(id))
            return m_zoom.OnMessage(msg);
        if (IsEyeCommand(id))
            return m_eyeChg.OnMessage(msg);
        if (DeferWhileRunning(msg))
            return 1;
        return OnCommand(id, HIWORD(DWORD(msg.wParam)));
    }
    default:
        // No timers or cursor routing of the dialog's own.
        return 0;
    }
}

BOOL CQueltDlg::OnUpdateCommand(CCmdUI& ui)
{
    if (IsZoomCommand(ui.m_nID))
        return OnUpdateZoomCommand(ui);
    if (IsEyeCommand(ui.m_nID))
        return OnUpdateEyeCommand(ui);
    return FALSE;
}

BOOL CQueltDlg::OnUpdateZoomCommand(CCmdUI& ui) { return BOOL(m_zoom.OnUpdateCommand(ui)); }

BOOL CQueltDlg::OnUpdateEyeCommand(CCmdUI& ui) { return BOOL(m_eyeChg.OnUpdateCommand(ui)); }

// ---- Dropped files ----

void CQueltDlg::OnDropFiles(HDROP drop)
{
    const std::vector<std::wstring> names = GetDroppedFiles(drop);
    DragFinish(drop);
    RunAlone(
        [&] {
            CWaitCursor wait;
            // The forms read so far go; the view drops the file's preview for
            // the model it still has.
            const auto dropFailed = [this] {
                m_convert.Clear();
                m_view.ShowWindow(SW_HIDE);
                m_view.ShowWindow(SW_SHOW);
            };
            std::wstring path;
            try {
                for (const std::wstring& name : names) {
                    path = ResolveDroppedPath(name);
                    if (OpenFile(path)) {
                        m_view.ShowWindow(SW_HIDE);
                        m_view.ShowWindow(SW_SHOW);
                        break;
                    }
                }
            } catch (const WorkCancelled&) {
                dropFailed();
            } catch (const std::bad_alloc&) {
                // A file larger than the memory left fails as a drop does.
                dropFailed();
                LogMessageBox((kOutOfMemoryText + ShownPath(path)).c_str(), MB_OK);
            }
        },
        Work::Cancellable);
}

bool CQueltDlg::OpenFile(const std::wstring& path)
{
    CWaitCursor wait;
    const std::wstring cached = GetPreviewCacheName(path);
    if (FileExistsW(cached))
        PlayEMFInWindow(&m_view, cached.c_str());
    else
        DrawFilePreview(&m_view, path.c_str());
    ReadFailureScope why;
    if (!m_convert.ReadToParts(path)) {
        LogMessageBox(DropFailureText(path, why.Failure()).c_str(), MB_OK);
        // The preview drawn over the view goes: the view shows the model
        // that stays.
        m_view.ShowWindow(SW_HIDE);
        m_view.ShowWindow(SW_SHOW);
        return false;
    }
    // The model is rebuilt from the outlines of the parts read, which stay
    // for its clean-up; the polygon sets serve no more.
    const PartsA_C3M& parts = m_convert.Parts();
    m_convert.m_pgons.Clear();
    PackedOutlines plf = GetExtLower(path) == L"efk" ? PackedOutlines(EFK_Read(path)) : PackedOutlinesOfParts(parts);
    // From here the model changes: a cancel no longer stops the drop.
    m_progress.ForbidCancel();
    // Named only once read: a refused file leaves the model's name alone.
    m_name = path;
    m_model.RemoveAll();
    m_plf = std::move(plf);
    RefreshModel();
    // The parts read served the model's clean-up: a model changed later
    // would not clean like them.
    m_convert.Clear();
    // The previous model's memory goes back to the system.
    ReturnFreeHeap();
    // What a cut file held is shown, never as if it were whole.
    if (GetExtLower(path) == L"stl" && STL_IsCut(path.c_str()))
        LogMessageBox((kCutFileText + ShownPath(path)).c_str(), MB_OK);
    return true;
}

// ---- Painting ----

HICON CQueltDlg::OnQueryDragIcon() { return m_hIcon; }

void CQueltDlg::PaintIcon()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

void CQueltDlg::OnPaint()
{
    if (IsIconic()) {
        PaintIcon();
        return;
    }
    // A paint that the progress display lets run keeps the picture while
    // the model is half built.
    if (m_rebuilding)
        return;
    const CRect view = ViewRect();
    const bool hasModel = m_model.GetCount() > 0;
    if (hasModel && m_eyeChg.IsTurning() && m_lastPaintMs > kSlowPaintMs && DrawsInGL(m_model) && DrawModelGL(view))
        return;
    m_turnGL.EndTurn();
    CPaintDC dc(&m_view);
    // The view draws in the dialog's client coordinates, as the mouse tools see them.
    dc.SetViewportOrg(-view.left, -view.top);
    if (!hasModel) {
        DrawPrompt(dc, view);
        return;
    }
    const double start = m_paintClock();
    DrawModel(dc, view);
    m_lastPaintMs = m_paintClock() - start;
}

EyeM CQueltDlg::CurrentEye()
{
    EyeV eye;
    m_eyeChg.GetEyeTo(eye);
    EyeM projection = EyeM::EyeM_Copy(eye);
    projection.BuildMatrix();
    return projection;
}

void CQueltDlg::FitView(const CRect& view)
{
    if (m_eyeChg.TakeChanged())
        m_zoom.Reset();
    if (m_zoom.IsFit()) {
        const Box3 extent = m_extent.Of(m_model, m_generation);
        m_eyeChg.SetBox(extent);
        const EyeM projection = CurrentEye();
        Box2 box;
        projection.ProjectBox(extent.min, extent.max, box);
        m_map.SetRects(view.left, view.bottom, view.right, view.top, box.minX, box.minY, box.maxX, box.maxY);
    }
}

void CQueltDlg::DrawModel(CDC& dc, const CRect& view)
{
    FitView(view);
    dc.IntersectClipRect(view.left, view.top, view.right, view.bottom);
    m_model.MakeDisplayData(&dc, CurrentEye(), m_map);
}

bool CQueltDlg::DrawModelGL(const CRect& view)
{
    FitView(view);
    if (!m_turnGL.Draw(&m_view, m_model, m_generation, CurrentEye(), m_map, view))
        return false;
    ++m_glFrames;
    return true;
}

void CQueltDlg::DrawPrompt(CDC& dc, const CRect&)
{
    CRect r;
    GetClientRect(&r);
    r.left += 20;
    r.right -= 20;
    r.bottom -= 20;
    r.top += 50;
    dc.DrawText(L"ベクトルデータをドロップしてください．\nまたは「文字列入力」で入力します．", -1, &r, DT_WORDBREAK);
}

// ---- Model and shape commands ----

BOOL CQueltDlg::RefreshModel()
{
    m_rebuilding = true;
    struct Rebuilt {
        bool& flag;
        ~Rebuilt() { flag = false; }
    } rebuilt{m_rebuilding};
    if (m_eyeChg.GetEye().m_code == 'n')
        m_eyeChg.SetEye(EyeV::EyeV_Preset('R'));
    const bool single = IsSingleOrientationSets(m_plf);
    // The outlines are copied only to be turned: a model's outlines are large.
    const bool turn = single && SizeOf(BoundsOfOutlineSets(m_plf.Sets())).z == 0;
    const PackedOutlines turned = turn ? PackedOutlines(OrientOutlineSetsCCW(m_plf.Sets())) : PackedOutlines();
    // The previous model goes before the new one is built. A model rebuilt
    // from the outlines of the parts read (the faces the same) takes their
    // clean-up instead of doing it again, part by part.
    m_model.RemoveAll();
    const P3 size = SizeOf(OutlineSetsToCleanedParts(m_model, turn ? turned : m_plf, std::move(m_convert.m_parts)));
    // A new model: its paints are timed afresh and its OpenGL drawing redone.
    ++m_generation;
    m_lastPaintMs = 0;
    m_model.SetUnit(PartsA_C3M::kNoUnit);
    m_model.SetName(m_name.c_str());
    if (size.z == 0)
        m_eyeChg.SetEye(EyeV::EyeV_Preset('n'));
    m_eyeChg.SetBox(m_model.GetExtent());
    m_zoom.Reset();
    m_view.ShowWindow(SW_HIDE);
    m_view.ShowWindow(SW_SHOW);
    UpdateButtons();
    const bool flat = size.x == 0 || size.y == 0 || size.z == 0;
    if (m_model.GetCount() > 0 && flat && !single)
        AddOtherOrientationPart(m_plf.Sets());
    return TRUE;
}

void CQueltDlg::UpdateButtons()
{
    const bool hasPart = m_model.GetCount() > 0;
    const P3 size = SizeOf(m_model.GetExtent());
    m_toTVK.EnableWindow(hasPart);
    m_rotate.EnableWindow(hasPart);
    // Only the two flat cases that OnThickness handles.
    m_thickness.EnableWindow(hasPart && (size.z == 0 || size.y == 0));
}

void CQueltDlg::AddOtherOrientationPart(const PLF_Sets& sets)
{
    const auto [ccw, other] = SplitSetsByOrientation(sets);
    Parts1 extra(PLFToParts(ccw.size() > other.size() ? ccw : other), 0, 1, L"");
    extra.MetricP::SetWidth(0.7);
    m_model.Add(extra);
}

void CQueltDlg::OnRotateX90()
{
    m_plf = RotateOutlineSets(m_plf.Sets(), {kQuarterTurn, 0, 0});
    RefreshModel();
}

void CQueltDlg::OnThickness()
{
    PLF_Sets plf = m_plf.Sets();
    Box3 box = BoundsOfOutlineSets(plf);
    bool turned = false;
    if (SizeOf(box).z != 0) {
        if (SizeOf(box).y != 0)
            return;
        plf = RotateOutlineSets(plf, {-kQuarterTurn, 0, 0});
        box = BoundsOfOutlineSets(plf);
        turned = true;
    }
    const P3 s = SizeOf(box);
    const double h = 0.01 * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    plf = ThickenOutlineSets(plf, h);
    if (turned)
        plf = RotateOutlineSets(plf, {kQuarterTurn, 0, 0});
    m_plf = plf;
    RefreshModel();
}

INT_PTR CQueltDlg::RunTextInput(PLF_Sets& outlines, std::wstring& face, std::wstring& text)
{
    CFontOline dlg(this);
    const INT_PTR result = dlg.DoModal();
    outlines = dlg.m_outlines;
    face = dlg.m_faceName;
    text = dlg.m_text;
    return result;
}

void CQueltDlg::OnTextInput()
{
    PLF_Sets outlines;
    std::wstring face, text;
    // OK with no text leaves the model as it was.
    if (RunTextInput(outlines, face, text) != IDOK || text.empty())
        return;
    m_name = TypedTextName(face, text);
    m_plf = IsSingleOrientationSets(outlines) ? OrientOutlineSetsCCW(outlines) : outlines;
    RefreshModel();
}

// ---- CAboutDlg ----

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(AboutDlgTemplate(), parent) {}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::wstring program = GetModulePathW();
    if (program.empty()) {
        fputs("::get_arv() ... empty\n", stderr);
        return TRUE;
    }
    FVersion version(program.c_str());
    if (CWnd* legal = GetDlgItem(1002))
        legal->SetWindowText(version.GetLegalCopyright());
    if (CWnd* title = GetDlgItem(1001)) {
        const std::wstring line = std::wstring(version.GetFileDescription()) + L"  Version " +
                                  NormalizeVersionText(std::wstring(version.GetFileVersion()));
        title->SetWindowText(line.c_str());
    }
    return TRUE;
}
