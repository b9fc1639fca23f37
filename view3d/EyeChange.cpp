/*
 * Turns window messages and menu commands into changes of a view's eye. OnMessage hands commands
 * to OnEyeCommand, which stops the timer and passes the id to a handler by group; a handler that
 * returns non-zero is followed by Finish, which limits distance and centre, repaints and restarts
 * a running rotation. Named eyes come from presets or from profile text in the "EyeChg" section,
 * scaled to the box. The handlers share m_eye, m_box and m_mode, where 0 means that no mode is
 * running. OnUpdateCommand derives the menu's checks and greying from the same state and ids.
 */
#include "view3d/EyeChange.h"

#include <algorithm>
#include <cmath>

#include "platform/CrtNumbers.h"
#include "platform/Messages.h"
#include "platform/MsvcFormat.h"
#include "platform/Wnd.h"
#include "system/LogMessage.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

constexpr const wchar_t* kSection = L"EyeChg";
constexpr UINT_PTR kTimerId = 10;
// Compared per component of unit vectors, so it limits the angle between two directions and has
// nothing to do with model size.
constexpr double kDirTol = 1e-7;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct PresetCommand {
    UINT id;
    const wchar_t* name;
    int code;
};

// The name is used to fetch the eye in EyeChange::PresetCommand, the code to test the direction
// for the menu check, so both must stand for the same view. Codes differ by letter case: 'B' and
// 'b' are two presets.
constexpr PresetCommand kPresets[] = {
    {41040, L"StdR", 'R'}, {41041, L"StdL", 'L'}, {41042, L"StBR", 'B'}, {41043, L"StBL", 'b'},
    {41044, L"StUR", 's'}, {41045, L"StUL", 't'}, {41046, L"SUBR", 'U'}, {41047, L"SUBL", 'u'},
    {41010, L"PlnF", 'n'}, {41011, L"PlnL", 'p'}, {41012, L"PlnB", 'm'}, {41022, L"Rght", 'r'},
    {41023, L"Left", 'l'}, {41020, L"Frnt", 'f'}, {41021, L"Back", 'c'}, {41030, L"IsoR", 'I'},
    {41031, L"IsoL", 'S'}, {41032, L"IsBR", 'J'}, {41033, L"IsBL", 'j'}, {41034, L"IsUR", 'K'},
    {41035, L"IsUL", 'k'}, {41036, L"IUBR", 'H'}, {41037, L"IUBL", 'h'},
};

// Null for an id that is no preset; OnEyeCommand and OnUpdateCommand use that to go on to the next
// command group.
const PresetCommand* PresetOf(UINT id)
{
    for (const PresetCommand& p : kPresets)
        if (p.id == id)
            return &p;
    return nullptr;
}

struct UserEyeDefault {
    const wchar_t* name;
    int kind;
    P3 dir;
};

// The first ten entries are reached by index through UserEyeName, so their order is tied to the
// command ids and to kUserLabels. "Prc" comes after them and is found by name only.
constexpr UserEyeDefault kUserEyes[] = {
    {L"Us1", '2', P3(0.7, -1, 0.3)},  {L"Us2", '2', P3(-0.7, -1, 0.3)}, {L"Us3", '2', P3(0.5, -1, 0.3)},
    {L"Us4", '2', P3(-0.5, -1, 0.3)}, {L"Us5", '2', P3(0, -1, 0.2)},    {L"Us6", '2', P3(0.7, -1, 0.2)},
    {L"Us7", '2', P3(-0.7, -1, 0.2)}, {L"Us8", '2', P3(0.5, -1, 0.2)},  {L"Us9", '2', P3(-0.5, -1, 0.2)},
    {L"UsA", '2', P3(0.7, -1, 0.1)},  {L"Prc", 'P', P3(0.7, -1, 0.6)},
};

// The user-eye name of commands 41101..41110 and 41201..41210 (index 0..9).
CString UserEyeName(int index) { return kUserEyes[index].name; }

P3 BoxSize(const Box3& box) { return box.max - box.min; }

P3 UnitOf(const P3& p) { return p.Unit(); }

// Lengths drop out: (0, 0, 5) and (0, 0, 1) match, while opposite directions do not.
bool SameDirection(const P3& a, const P3& b)
{
    const P3 ua = UnitOf(a), ub = UnitOf(b);
    return std::fabs(ua.x - ub.x) <= kDirTol && std::fabs(ua.y - ub.y) <= kDirTol && std::fabs(ua.z - ub.z) <= kDirTol;
}

P3 PresetDirection(int code) { return EyeV::EyeV_Preset(code).m_pos; }

bool IsPlanView(const EyeV& eye)
{
    return SameDirection(eye.m_pos, PresetDirection('n')) || SameDirection(eye.m_pos, PresetDirection('p')) ||
           SameDirection(eye.m_pos, PresetDirection('m'));
}

bool IsFinitePositive(double v) { return std::isfinite(v) && v > 0; }

// The switch itself is read from the product profile, so it is found whichever store it selects.
// The reference is to a function-local static and stays valid after the call.
Profile& SelectedStore()
{
    if (EyeProductProfile().GetInt(kSection, L"RegIsLocal", 0))
        return EyeAppProfile();
    return EyeProductProfile();
}

// When set, stored eye positions are plain coordinates; otherwise they are multiples of EyeScale.
// Reading and saving must agree on this.
bool PointIsFix() { return EyeProductProfile().GetInt(kSection, L"PointIsFix", 0) != 0; }

const wchar_t* KindWord(int kind)
{
    switch (kind) {
    case 'P': return L"平行";
    case '2': return L"２点";
    case '3': return L"３点";
    default: return L"";
    }
}

constexpr const wchar_t* kUserLabels[] = {L"視点１　", L"視点２　", L"視点３　", L"視点４　", L"視点５　",
                                          L"視点６　", L"視点７　", L"視点８　", L"視点９　", L"視点１０"};

} // namespace

Profile& EyeAppProfile()
{
    static Profile profile(L"");
    return profile;
}

Env& EyeProductProfile()
{
    static Env env(KAVO_ProfileName());
    return env;
}

EnvEye& EyeLimits()
{
    static EnvEye env(KAVO_ProfileName());
    return env;
}

// Both values are factors of the box diagonal, not lengths; Finish multiplies them. They are
// checked as a pair, which is why DistanceMin and DistanceMax both come through here.
void EnvEye::Limits(double& dmin, double& dmax)
{
    dmin = GetDouble(kSection, L"DistanceMin", 1.5);
    dmax = GetDouble(kSection, L"DistanceMax", 1000.0);
    // A zero, negative or crossed pair would put every eye at one distance
    // or nowhere.
    if (!IsFinitePositive(dmin) || !IsFinitePositive(dmax) || dmin > dmax) {
        dmin = 1.5;
        dmax = 1000.0;
    }
}

double EnvEye::DistanceMax()
{
    double dmin, dmax;
    Limits(dmin, dmax);
    return dmax;
}

double EnvEye::DistanceMin()
{
    double dmin, dmax;
    Limits(dmin, dmax);
    return dmin;
}

// Only the six old spellings are replaced; any other name, including a current one, comes back
// unchanged.
CString NormalizeEyeName(const CString& name)
{
    static const wchar_t* const kOld[][2] = {{L"Pln", L"PlnF"}, {L"PlL", L"PlnL"}, {L"Rgt", L"Rght"},
                                             {L"Lft", L"Left"}, {L"Frt", L"Frnt"}, {L"Bck", L"Back"}};
    for (const auto& pair : kOld)
        if (name == pair[0])
            return pair[1];
    return name;
}

// A box of 10 x 20 x 5 gives 60. The lower bound of 1 keeps a tiny or zero box from pulling the
// eye onto its centre.
double EyeScale(const P3& boxSize) { return std::max(1.0, 3 * std::max({boxSize.x, boxSize.y, boxSize.z})); }

// Preset names are tried first, so profile text stored under such a name is not read. Other names
// take their profile text, with a default built from kUserEyes, or a parallel view from +Z for an
// unknown name.
EyeV EyeFromName(const CString& name, const P3& boxSize)
{
    EyeV eye;
    const double scale = EyeScale(boxSize);
    if (eye.SetPresetName(name.Std())) {
        eye.m_pos = UnitOf(eye.m_pos) * scale;
        return eye;
    }
    int kind = 'P';
    P3 dir(0, 0, 1);
    for (const UserEyeDefault& user : kUserEyes) {
        if (name == user.name) {
            kind = user.kind;
            dir = UnitOf(user.dir);
        }
    }
    // The default is written in the stored form, so the parsing below serves both cases. The kind
    // is the character's number: 80 for 'P', 50 for '2'.
    const CString def = FormatText(L"%d %f %f %f", kind, dir.x, dir.y, dir.z);
    const bool fix = PointIsFix();
    const CString text = SelectedStore().GetString(kSection, name, def);
    CStringArray pieces;
    SplitCS(text + L" ", pieces, L" \r\n");
    // An entry with too few fields yields empty pieces here instead of an index past the end.
    const auto piece = [&](int i) { return i < pieces.GetSize() ? pieces.GetAt(i) : CString(); };
    if (pieces.GetSize() > 0)
        kind = WinWtoi(piece(0));
    const P3 pos(WinWcstod(piece(1)), WinWcstod(piece(2)), WinWcstod(piece(3)));
    eye.m_kind = EyeKindOf(kind);
    eye.m_pos = pos * (fix ? 1.0 : scale);
    eye.DeriveCode();
    return eye;
}

EyeV EyeFromLegacyName(const CString& name, const P3& boxSize) { return EyeFromName(NormalizeEyeName(name), boxSize); }

// The reverse of EyeFromName: dividing by the scale lets an eye fit a box of another size. With a
// longest side of 20 the scale is 60 and x = 30 is stored as 0.5; for a longest side of 100 it is
// read back as 150.
int SaveUserEye(const CString& name, const P3& boxSize, double x, double y, double z, int kind)
{
    const double f = PointIsFix() ? 1.0 : EyeScale(boxSize);
    const CString text = FormatText(L"%d %f %f %f", kind, x / f, y / f, z / f);
    SelectedStore().WriteString(kSection, name, text);
    return 1;
}

int SaveUserEyeLegacy(const CString& name, const P3& boxSize, const P3& pos, int kind)
{
    return SaveUserEye(NormalizeEyeName(name), boxSize, pos.x, pos.y, pos.z, kind);
}

// Clamped on reading as well as in SetRotateDeg, because the profile may hold any number; a step
// of 0 would leave a rotation standing still.
int GetRotateDeg() { return std::clamp(SelectedStore().GetInt(kSection, L"RotateDeg", 3), 1, 180); }

int GetRotateTiming() { return std::clamp(SelectedStore().GetInt(kSection, L"RotateTiming", 100), 1, 10000); }

int SetRotateDeg(int degrees) { return SelectedStore().WriteInt(kSection, L"RotateDeg", std::clamp(degrees, 1, 180)); }

int SetRotateTiming(int ms) { return SelectedStore().WriteInt(kSection, L"RotateTiming", std::clamp(ms, 1, 10000)); }

// The point is in client coordinates when a window is given and in screen coordinates when it is
// null. The chosen command goes to the main window, not to wnd. A defaultItem of 0 means none, and
// 0 is returned when the menu or its first submenu is absent.
int ShowPopupMenu(CWnd* wnd, UINT menuId, POINT point, UINT defaultItem, UINT flags)
{
    RegisterViewMenus();
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return 0;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return 0;
    if (defaultItem)
        popup->SetDefaultItem(defaultItem, FALSE);
    if (wnd)
        wnd->ClientToScreen(&point);
    popup->TrackPopupMenu(flags | TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
    return 1;
}

// ---- EyeChange ----

EyeChange::EyeChange()
{
    m_useWheel = EyeAppProfile().GetInt(kSection, L"UseMWheel", 0);
    m_dragCursor = LoadCursor(nullptr, L"IDC_DRAG_MOVE_EYE");
}

EyeChange::~EyeChange() = default;

// The window is held as a plain pointer and not owned, so it must outlive its use here. The box
// and the mode are left as they were.
int EyeChange::Attach(CWnd* wnd, const EyeV& eye)
{
    m_wnd = wnd;
    m_eye = eye;
    return 1;
}

// A window set earlier is reported but still replaced, and the eye starts again from a default
// EyeV.
int EyeChange::SetWnd(CWnd* wnd)
{
    if (m_wnd)
        LogMessageBox(L"EyeChange の  Wnd  が既に初期化されてる");
    return Attach(wnd, EyeV());
}

int EyeChange::RedrawOverlay()
{
    if (m_mode == 0)
        return 0;
    if (m_mode == 2) {
        m_tools.Redraw(m_wnd);
        ToggleDragHint();
    }
    return 1;
}

// Returns whether a mode was running. The timer is not touched here; for menu commands
// OnEyeCommand has already stopped it.
int EyeChange::CancelMode()
{
    if (m_mode == 0)
        return 0;
    m_tools.Remove(m_wnd);
    m_mode = 0;
    return 1;
}

int EyeChange::InvalidWindowOnce()
{
    // One box, not one per mouse move over an unattached view.
    if (!m_reportedNoWindow) {
        m_reportedNoWindow = true;
        LogMessageBox(L"！　EyeChange のＷｎｄが初期化されていない　！");
    }
    return 0;
}

int EyeChange::OnMessage(const MSG& msg)
{
    // Checked before the dispatch because the handlers work on the window. A message of no
    // interest also returns 0.
    if (!m_wnd)
        return InvalidWindowOnce();
    switch (msg.message) {
    case WM_SETCURSOR: return OnSetCursor(msg);
    case WM_COMMAND: return OnEyeCommand(msg);
    case WM_TIMER: return OnTimer(msg);
    case WM_MOUSEMOVE: return OnMouseMove(msg);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return OnLButton(msg);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return OnMButton(msg);
    case WM_MOUSEWHEEL: return OnMouseWheel(msg);
    default: return 0;
    }
}

int EyeChange::GetEyeTo(EyeV& eye)
{
    eye = GetEye();
    return 1;
}

EyeV EyeChange::GetEye() { return m_eye; }

int EyeChange::SetEye(const EyeV& eye)
{
    m_eye = eye;
    return 1;
}

int EyeChange::SetParts(const PartsA& parts)
{
    m_parts = parts;
    return 1;
}

int EyeChange::SetFirstPart(const Parts& part)
{
    // The cast assigns only the Parts portion of the first element, so whatever its own type adds
    // is kept.
    static_cast<Parts&>(m_parts.At(0)) = part;
    return 1;
}

Box3 EyeChange::GetBox() { return m_box; }

int EyeChange::SetBox(const Box3& box)
{
    m_box = box;
    // A box from (0, 0, 0) to (10, 20, 4) centres the eye on (5, 10, 2). The position is kept, and
    // the distance limits for the new box apply only when Finish next runs.
    m_eye.m_center = (box.min + box.max) * 0.5;
    return 1;
}

// Reading clears the flag, so one change is reported to one caller.
int EyeChange::TakeChanged() { return std::exchange(m_changed, 0); }

int EyeChange::SetChanged(int changed)
{
    m_changed = changed;
    return 1;
}

int EyeChange::SetNotifyTurn(int on)
{
    m_notifyTurn = on;
    return 1;
}

// There is a single saved value, not a stack: a second push before the pop overwrites the first.
int EyeChange::PushDragTurn(int on)
{
    m_savedDragTurn = GetDragTurn();
    return SetDragTurn(on);
}

int EyeChange::PopDragTurn() { return SetDragTurn(m_savedDragTurn); }

int EyeChange::SetDragTurn(int on)
{
    m_dragTurn = on;
    return 1;
}

int EyeChange::SetPressPoint(int x, int y)
{
    m_pressX = x;
    m_pressY = y;
    return 1;
}

int EyeChange::GetPressPoint(int& x, int& y)
{
    x = m_pressX;
    y = m_pressY;
    return 1;
}

int EyeChange::SetPressEye(const EyeV& eye)
{
    m_pressEye = eye;
    return 1;
}

EyeV EyeChange::GetPressEye() { return m_pressEye; }

void EyeChange::Invalidate()
{
    if (m_wnd)
        m_wnd->Invalidate(TRUE);
}

int EyeChange::Repaint(const MSG&)
{
    Invalidate();
    return 1;
}

int EyeChg::Repaint(const MSG&)
{
    Invalidate();
    return 1;
}

// ---- Eye commands ----

int EyeChange::Finish(const P3& centre)
{
    // The limits scale with the box diagonal. With a diagonal of 100 and the default factors, a
    // distance of 120 is raised to 150 and one of 200000 is cut to 100000.
    const double dmin = EyeLimits().DistanceMin(), dmax = EyeLimits().DistanceMax();
    const double d = m_eye.m_pos.Length();
    const double e = BoxSize(m_box).Length();
    if (d < e * dmin) {
        m_eye.m_pos = UnitOf(m_eye.m_pos) * (dmin * e);
    } else if (d > e * dmax) {
        m_eye.m_pos = UnitOf(m_eye.m_pos) * (dmax * e);
        // An eye beyond the far limit also becomes a parallel view; one below the near limit keeps
        // its kind.
        m_eye.m_kind = 'P';
    }
    // The centre is held inside the box. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp does not allow.
    m_eye.m_center = P3(std::clamp(centre.x, m_box.min.x, std::max(m_box.min.x, m_box.max.x)),
                        std::clamp(centre.y, m_box.min.y, std::max(m_box.min.y, m_box.max.y)),
                        std::clamp(centre.z, m_box.min.z, std::max(m_box.min.z, m_box.max.z)));
    Invalidate();
    // OnEyeCommand stopped the timer, so a rotation has to be started again here. Among the
    // commands only ToggleRotation can arrive in mode 3 or 4, as the other handlers cancel the
    // mode first.
    if ((m_mode == 3 || m_mode == 4) && m_wnd)
        SetTimer(m_wnd->m_hWnd, kTimerId, UINT(GetRotateTiming()));
    return 1;
}

int EyeChange::PresetCommand(UINT id)
{
    // Not tested for null: OnEyeCommand calls this only for ids that PresetOf knows. The leading
    // :: picks the struct, which the method's name hides.
    const ::PresetCommand* preset = PresetOf(id);
    CancelMode();
    const EyeV eye = EyeFromName(preset->name, BoxSize(m_box));
    // Copied field by field so that the present centre survives; the eye from EyeFromName has a
    // centre of its own.
    m_eye.m_pos = eye.m_pos;
    m_eye.m_kind = eye.m_kind;
    m_eye.m_code = eye.m_code;
    return 1;
}

int EyeChange::UserEyeCommand(UINT id)
{
    CancelMode();
    // The 411xx ids recall and the 412xx ids save, with the same index: 41103 and 41203 both mean
    // "Us3". The else branch relies on the caller having checked the ranges.
    if (id >= 41101 && id <= 41110) {
        const EyeV eye = EyeFromName(UserEyeName(int(id - 41101)), BoxSize(m_box));
        m_eye.m_pos = eye.m_pos;
        m_eye.m_kind = eye.m_kind;
        m_eye.m_code = eye.m_code;
    } else {
        SaveUserEye(UserEyeName(int(id - 41201)), BoxSize(m_box), m_eye.m_pos.x, m_eye.m_pos.y, m_eye.m_pos.z,
                    m_eye.m_kind);
    }
    return 1;
}

int EyeChange::KindCommand(UINT id)
{
    CancelMode();
    // Matches the greyed menu item in OnUpdateCommand. The 0 makes OnEyeCommand skip Finish,
    // though the running mode is already cancelled.
    if (id == 41002 && IsPlanView(m_eye))
        return 0;
    m_eye.m_kind = id == 41000 ? 'P' : id == 41002 ? '2' : '3';
    m_eye.DeriveCode();
    return 1;
}

int EyeChange::MoveCommand(UINT id)
{
    CancelMode();
    P3& pos = m_eye.m_pos;
    // Taken before the move, so an eye at distance 50 shifts by 5. Steps follow the model axes,
    // not the screen, and so can change the distance too; Finish limits it afterwards.
    const double step = pos.Length() / 10;
    switch (id) {
    case 41300: pos.x -= step; break;
    case 41301: pos.x += step; break;
    case 41302: pos.y -= step; break;
    case 41303: pos.y += step; break;
    case 41304: pos.z -= step; break;
    case 41305: pos.z += step; break;
    case 41310: m_eye = m_eye.RotateH(GetRotateDeg() * kDeg); break;
    case 41311: m_eye = m_eye.RotateH(-GetRotateDeg() * kDeg); break;
    case 41320: pos.x = -pos.x; break;
    case 41321: pos.y = -pos.y; break;
    case 41322: pos.z = -pos.z; break;
    // The two zoom steps do not undo each other: 0.8 x 1.3 = 1.04, so one of each leaves the eye 4
    // percent further away.
    case 41330: pos = pos * 0.8; break;
    case 41331: pos = pos * 1.3; break;
    default: break;
    }
    m_eye.DeriveCode();
    return 1;
}

// Changes the caller's copy, not m_eye; Finish clamps and stores it. A side of 200 gives steps of
// 10, so ten steps lead from the middle to the face, where the clamp holds. A side of zero length
// gives no movement.
int EyeChange::TargetCommand(UINT id, P3& centre)
{
    CancelMode();
    const P3 size = BoxSize(m_box);
    switch (id) {
    case 41400: centre.x -= size.x / 20; break;
    case 41401: centre.x += size.x / 20; break;
    case 41402: centre.y -= size.y / 20; break;
    case 41403: centre.y += size.y / 20; break;
    case 41404: centre.z -= size.z / 20; break;
    case 41405: centre.z += size.z / 20; break;
    default: break;
    }
    return 1;
}

int EyeChange::ToggleRotation(UINT id)
{
    // Any running mode is ended first, whichever item is picked: from mode 3, id 41341 gives 0,
    // and only a second pick gives 4.
    m_mode = m_mode ? 0 : (id == 41341 ? 4 : 3);
    return 1;
}

// Results are returned straight to the caller, without Finish, so a branch that needs a repaint
// must ask for it itself.
int EyeChange::OtherCommand(UINT id, const MSG& msg)
{
    switch (id) {
    case 41100:
    // No window is passed because msg.pt is already in screen coordinates.
    case 41200: CancelMode(); return ShowPopupMenu(nullptr, id == 41100 ? 4111 : 4112, msg.pt, 0, 0);
    case 41350:
    case 41359: CancelMode(); return Repaint(msg);
    case 41351: CancelMode(); return StartEyeDrag(msg);
    case 41489: {
        const int c = GetDragTurn();
        SetDragTurn(!c);
        // Saves the new state as well as setting it: from 0, both the current and the saved value
        // become 1, so a later PopDragTurn keeps the user's choice.
        PushDragTurn(!c);
        return 1;
    }
    case 41499:
        m_useWheel = !m_useWheel;
        EyeAppProfile().WriteInt(kSection, L"UseMWheel", m_useWheel);
        return 1;
    default:
        LogMessageBox(CString(L"無効なメニューＩＤ") + CString(FormatText(L"0x%04X (%d)", id, id)), MB_OK);
        return 0;
    }
}

int EyeChange::OnEyeCommand(const MSG& msg)
{
    const UINT id = LOWORD(DWORD(msg.wParam));
    m_changed = 1;
    // A copy, so that TargetCommand can move it freely. For the other groups it carries the old
    // centre through to Finish, even when RotateH has replaced the whole eye.
    P3 centre = m_eye.m_center;
    if (m_wnd)
        KillTimer(m_wnd->m_hWnd, kTimerId);
    int done = 0;
    if (PresetOf(id))
        done = PresetCommand(id);
    else if ((id >= 41101 && id <= 41110) || (id >= 41201 && id <= 41210))
        done = UserEyeCommand(id);
    else if (id == 41000 || id == 41002 || id == 41003)
        done = KindCommand(id);
    else if ((id >= 41300 && id <= 41305) || id == 41310 || id == 41311 || (id >= 41320 && id <= 41322) ||
             id == 41330 || id == 41331)
        done = MoveCommand(id);
    else if (id >= 41400 && id <= 41405)
        done = TargetCommand(id, centre);
    else if (id == 41341 || id == 41342)
        done = ToggleRotation(id);
    else
        return OtherCommand(id, msg);
    return done ? Finish(centre) : 0;
}

// ---- Menu state ----

int EyeChange::OnUpdateCommand(CCmdUI& ui)
{
    // Returns 1 for ids handled here and 0 for the rest, whose menu item is left untouched. Checks
    // on named eyes compare direction only, so distance and kind do not matter and several items
    // may be checked together.
    const UINT id = ui.m_nID;
    const P3& pos = m_eye.m_pos;
    const auto facing = [&](int code) { return SameDirection(pos, PresetDirection(code)); };
    if (const ::PresetCommand* preset = PresetOf(id)) {
        ui.SetCheck(facing(preset->code));
        return 1;
    }
    if ((id >= 41101 && id <= 41110) || (id >= 41201 && id <= 41210)) {
        const int index = int(id >= 41201 ? id - 41201 : id - 41101);
        const EyeV user = EyeFromName(UserEyeName(index), BoxSize(m_box));
        ui.SetCheck(SameDirection(pos, user.m_pos));
        const bool ownerDrawn = ui.m_pMenu && (ui.m_pMenu->GetMenuState(id, MF_BYCOMMAND) & MF_OWNERDRAW);
        // Only the recall items get a label with the stored kind and position; the save items get
        // just the check. Owner-drawn items keep their text, and an item without a menu counts as
        // not owner-drawn.
        if (id <= 41110 && !ownerDrawn)
            ui.SetText(FormatText(L"%s %s %10.3f %10.3f %10.3f", kUserLabels[index], KindWord(user.m_kind),
                                  user.m_pos.x, user.m_pos.y, user.m_pos.z)
                           .c_str());
        return 1;
    }
    const P3 unit = UnitOf(pos);
    switch (id) {
    case 41000: ui.SetRadio(m_eye.m_kind == 'P'); return 1;
    case 41002:
        ui.SetRadio(m_eye.m_kind == '2');
        ui.Enable(!IsPlanView(m_eye));
        return 1;
    case 41003: ui.SetRadio(m_eye.m_kind == '3'); return 1;
    case 41100:
    case 41200: ui.Enable(TRUE); return 1;
    // Each of these four moves is greyed only while the eye stands in its paired preset direction;
    // a tilt beyond kDirTol enables it again.
    case 41300: ui.Enable(!facing('l')); return 1;
    case 41301: ui.Enable(!facing('r')); return 1;
    case 41302: ui.Enable(!facing('f')); return 1;
    case 41303: ui.Enable(!facing('c')); return 1;
    case 41304:
    case 41305:
    case 41310:
    case 41311: ui.Enable(!facing('n')); return 1;
    // Mirroring a coordinate that is zero would change nothing.
    case 41320: ui.Enable(unit.x != 0); return 1;
    case 41321: ui.Enable(unit.y != 0); return 1;
    case 41322: ui.Enable(unit.z != 0); return 1;
    case 41330:
    // In a parallel view the distance does not alter the apparent size, so zooming by distance is
    // offered only for the other kinds.
    case 41331: ui.Enable(m_eye.m_kind != 'P'); return 1;
    case 41341: ui.SetRadio(m_mode == 4); return 1;
    case 41342: ui.SetRadio(m_mode == 3); return 1;
    case 41350:
    case 41359: ui.SetCheck(m_mode == 1); return 1;
    case 41351: ui.SetCheck(m_mode == 2); return 1;
    case 41489: ui.SetCheck(m_dragTurn || m_mode == 5); return 1;
    case 41499: ui.SetCheck(m_useWheel != 0); return 1;
    // The six centre moves are recognised but have no state to show.
    default: return id >= 41400 && id <= 41405 ? 1 : 0;
    }
}
