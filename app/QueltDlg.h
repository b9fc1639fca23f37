// The program's main dialog: it owns the shape (a polyline set), the model
// rebuilt from it after every change, and the view with its eye and zoom;
// it routes the view's mouse messages and menu commands to the zoom and the
// eye, runs the commands of its buttons and paints the view. Also the about
// box opened from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Convert3D.h"
#include "app/TurnFramesGL.h"
#include "app/WorkProgress.h"
#include "conversion/PartsA_C3D.h"
#include "geometry/Map2D.h"
#include "geometry/PLF.h"
#include "outline/PackedOutlines.h"
#include "platform/Dialog.h"
#include "view3d/EyeChange.h"
#include "view3d/ModelExtent.h"
#include "view3d/Zoom.h"

// Command ids of the main dialog's controls.
constexpr int IDC_QUELT_VIEW = 1000;
constexpr int IDC_QUELT_TO_TVK = 1003;
constexpr int IDC_QUELT_THICKNESS = 1004;
constexpr int IDC_QUELT_ROTATE = 1005;
constexpr int IDC_QUELT_TEXT = 1009;
// The system-menu id of the about box.
constexpr UINT IDM_ABOUTBOX = 16;
// What a drop or a command made while another one runs is told; it is
// not run, neither now nor later.
constexpr wchar_t kBusyText[] = L"処理中のため受け付けられません";
// The log line of an export to a pattern stopped by the user.
constexpr wchar_t kExportCancelledText[] = L"Export to a pattern cancelled: nothing written or handed over";
// A model whose last CDC paint took longer (milliseconds) turns through
// OpenGL frames.
constexpr double kSlowPaintMs = 50;

// Dialog 102 "TVK として出力" and dialog 100 "ﾊﾞｰｼﾞｮﾝ情報".
DialogTemplate QueltDlgTemplate();
DialogTemplate AboutDlgTemplate();

class CQueltDlg : public CDialog {
public:
    // Attaches the zoom and the eye to the dialog and its mapping, with the
    // eye at preset 'R' over the unit box and turning by left drag. Then,
    // when the companion program runs (FindCompanionWindow), the data
    // folders are checked and set (EnvPathKAVO::CheckKAVOFolders, then
    // EnvPathKAVO::CheckUserFolders whatever the first gave), which may ask
    // the user.
    explicit CQueltDlg(CWnd* parent = nullptr);
    ~CQueltDlg() override;
    const char* GetClassName() const override { return "CQueltDlg"; }

    void DoDataExchange(CDataExchange* dx) override;
    // Places the view, sets the title with the version texts, refreshes the
    // (empty) model and restores the saved position; from now on the menus
    // the dialog owns show the zoom's and the eye's state (OnUpdateCommand).
    // TRUE.
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    // Minimised: the icon centred in the client area. Otherwise the model
    // (or, without one, the prompt) in the view through the view's DC in
    // the dialog's client coordinates, the paint timed by the paint clock.
    // While the eye turns by a left drag and the last timed paint of this
    // model took longer than kSlowPaintMs, the frame is drawn through
    // OpenGL instead, with the same eye, colours and mapping (not for a
    // model of outline faces only, which the OpenGL drawing leaves out).
    void OnPaint() override;
    // The dialog icon.
    HICON OnQueryDragIcon();
    void OnSize(UINT type, int cx, int cy) override;
    // Escape and the close box: while a drop is read, the read stops and
    // the previous model stays; while another command runs, nothing;
    // otherwise the dialog ends.
    void OnCancel() override;
    // Drops the menus' state handler and the progress display and saves
    // the dialog position under "CQueltDlg".
    void OnDestroy() override;
    // Ids 16 to 31 open the about box.
    void OnSysCommand(UINT id, LPARAM lParam);
    // The window's messages: mouse messages to the zoom and the eye (left
    // button and moves to the zoom first, middle button and wheel to the
    // eye first), the menu commands of both, the buttons' commands and the
    // system command. While a command runs, posted button and system
    // commands wait for its end, and a close request cancels a drop's read
    // (or waits, for another command). Nonzero when handled.
    LRESULT OnWindowMessage(const MSG& msg);
    // The state of a menu item the dialog owns: zoom commands (40000 to
    // 40020) from OnUpdateZoomCommand, eye commands (41000 to 41489) from
    // OnUpdateEyeCommand. FALSE for other commands.
    BOOL OnUpdateCommand(CCmdUI& ui);
    // The zoom's state of the item (Zoom::OnUpdateCommand); TRUE when known.
    BOOL OnUpdateZoomCommand(CCmdUI& ui);
    // The eye's state of the item (EyeChange::OnUpdateCommand); TRUE when known.
    BOOL OnUpdateEyeCommand(CCmdUI& ui);

    // The dropped names in order: the first one that opens (shortcuts
    // resolved) becomes the model; the list is freed. While another
    // command runs the drop is refused with kBusyText. A read cancelled
    // (OnCancel) leaves the previous model, its name and its picture.
    void OnDropFiles(HDROP drop) override;
    // Shows the file's preview, reads it and takes its model and polylines;
    // the converter keeps the parts read (not its polygon sets) and the
    // previous model's memory goes back to the system. A refused file gives
    // one message, why and the path (DropFailureText), changes neither the
    // model nor its name, and the view shows the model again instead of the
    // preview; false. A binary STL read only up to where it was cut is shown
    // with the message "ファイルが途中で切れています。読めたところまで表示します\n"
    // and the path. Until the model is taken, a cancel of the drop throws
    // WorkCancelled out of it with the model and its name unchanged.
    bool OpenFile(const std::wstring& path);

    // Rebuilds the model from the polyline set, cleans a solid one's faces
    // (PartsA_CleanSolidLike with the converter's parts: a model rebuilt
    // from the outlines of the file read takes their clean-up), chooses the
    // eye, fits the view and enables the buttons. True.
    BOOL RefreshModel();
    // The model scaled so that its largest size is 80 (in bu), its outline
    // faces registered as lines, saved under the next single-use code in
    // the output folder (GetOutputFolder; a work copy in today's work
    // folder) and handed to the companion program. A failed save shows one
    // message, "ファイルに保存できません\n" and the path of the file that could
    // not be written (the work copy or the pattern), and hands nothing over.
    // Without the companion the model is shown as a web page (ShowModelPage
    // of the work file the pattern would take; the code drawn stays used).
    // A cancel (OnCancel) before
    // the work file is written whole stops it with the log line
    // kExportCancelledText: nothing written or handed over (a code drawn
    // stays used). At its end the heap it let go goes back to the system.
    void OnToTVK();
    void OnRotateX90();
    void OnThickness();
    void OnTextInput();

    // Places the view one pixel inside the client's left, right and bottom
    // edges, keeping its top edge.
    void PlaceView();
    // The view's rectangle in the dialog's client coordinates.
    CRect ViewRect() const;

    // The clock (milliseconds) the view's paints are timed by; tests stand
    // in their own.
    void SetPaintClock(std::function<double()> clock) { m_paintClock = std::move(clock); }
    // How long the last CDC paint of the current model took; 0 before one.
    double LastPaintMs() const { return m_lastPaintMs; }
    // The frames drawn through OpenGL so far.
    int GLFrameCount() const { return m_glFrames; }

    CWnd m_rotate;
    CWnd m_toTVK;
    CWnd m_thickness;
    CWnd m_view;
    Zoom m_zoom;
    EyeChange m_eyeChg;
    Map2D m_map;
    Convert3D m_convert;
    // The shape, packed: a dropped model's outlines are large.
    PackedOutlines m_plf;
    PartsA_C3M m_model;
    std::wstring m_name;
    HICON m_hIcon = nullptr;

    // The progress display the dialog's work draws through (registered
    // while the dialog runs).
    WindowProgressSink m_progress;

private:
    // How a command runs: the text input has its own dialog; the others
    // draw progress and let the window's events run; a drop's read can be
    // cancelled.
    enum class Work { Modal, Long, Cancellable };
    // True while a drop or a command runs: no second one runs inside it.
    bool m_running = false;
    // True while a refusal is shown: the ones made meanwhile add none.
    bool m_refusing = false;
    // True while the model is rebuilt: the view keeps its picture.
    bool m_rebuilding = false;
    // Runs the command unless another one is running, which is told with
    // kBusyText. The main window's title comes back when it ends.
    template <typename Command> void RunAlone(Command command, Work work);
    void RefuseWhileBusy();
    // A posted message (another program's request) that comes while a
    // command runs is posted again, so that it runs after that command, in
    // the order they came; true then.
    bool DeferWhileRunning(const MSG& msg);
    // The run of the text-input dialog; tests stand in their own answer.
    virtual INT_PTR RunTextInput(PLF_Sets& outlines, std::wstring& face, std::wstring& text);
    // An eye of the current view, its matrix built.
    EyeM CurrentEye();
    // Refits the mapping to the model as the eye sees it unless zoomed.
    void FitView(const CRect& view);
    void DrawModel(CDC& dc, const CRect& view);
    // One OpenGL frame of the turn; false when OpenGL cannot draw.
    bool DrawModelGL(const CRect& view);
    void PaintIcon();
    void DrawPrompt(CDC& dc, const CRect& view);
    void UpdateButtons();
    void AddOtherOrientationPart(const PLF_Sets& sets);
    LRESULT RouteMouse(const MSG& msg, bool eyeFirst);

    std::function<double()> m_paintClock;
    double m_lastPaintMs = 0;
    // Bumped whenever the model is rebuilt.
    unsigned m_generation = 1;
    // The model's extent the view fits, kept over the frames of a turn.
    ModelExtent m_extent;
    int m_glFrames = 0;
    TurnFramesGL m_turnGL;
};

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    const char* GetClassName() const override { return "CAboutDlg"; }
    // The program's description, version and legal line into 1001 and 1002.
    BOOL OnInitDialog() override;
};

// A copy of the model scaled uniformly so that its largest size is 80 (by
// 80 when it has no size), in bu (unit 5), with its outline faces
// registered as lines.
PartsA_C3M ScaledPattern(const PartsA_C3M& model);
// The scaled model shown as a web page when no companion runs: written at
// the work file's path with extension htm and opened through a local page
// server of its own when the server program is installed; else, when an
// upload server is configured and the user says Yes (No is the default),
// published (a failure told in a message); else written and named in a
// message, so the press never ends in silence.
void ShowModelPage(const PartsA_C3M& pattern, const std::wstring& workFile);
// The message naming a page no server could show.
std::wstring PageNotShownText(const std::wstring& page);

// The names of a drop, in order.
std::vector<std::wstring> GetDroppedFiles(HDROP drop);

// The name the text-input road gives the model: the face, "\r\n" and the
// text, then every "\r\n" a tab and every other "\r" or "\n" two blanks.
std::wstring TypedTextName(const std::wstring& face, const std::wstring& text);
