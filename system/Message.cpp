/*
 * Shows the progress of long work as text and a bar in a status bar, or in the main window's title
 * when no status bar is found. All drawing goes through the ProgressSink set by SetProgressSink,
 * and ProgressUi withholds it from a thread without a main window. Message keeps its own position
 * and percentage; MessageBase also adds its steps to process-wide overall counters, which
 * MessageMFC draws. Positions and totals are atomics, so worker threads can step them while the
 * user-interface thread draws, at limited intervals. Each object notes that it has drawn, so that
 * Clear undoes only then.
 */
#include "system/Message.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "system/Profile.h"

namespace {

// Held as a plain pointer and not deleted here: the caller owns the sink and must reset it before
// destroying it.
std::atomic<ProgressSink*> s_sink{nullptr};
// The status bars found, one per family; used on the user-interface thread only.
CWnd* s_messageStatusBar = nullptr;
CWnd* s_mfcStatusBar = nullptr;
// Shared by all Message objects, so a draw by one also delays the next timed draw of another.
std::atomic<DWORD> s_messageLastTick{0};

// Counts the MessageBase objects alive. The overall position and total start again from 0 when the
// first one appears and when the last one goes.
std::atomic<int> s_liveCounters{0};
std::atomic<UINT> s_overallPos{0};
std::atomic<UINT> s_overallTotal{0};
// Tick count in milliseconds of the last MessageBase draw; 0.0 means that none is recorded, and
// the next constructor then starts the interval.
std::atomic<double> s_lastDrawMs{0.0};

constexpr auto kRelaxed = std::memory_order_relaxed;
// A COLORREF is laid out as 0x00BBGGRR, so 0x008000 is a green and 0x0000FF is red.
constexpr COLORREF kDefaultBarColor = 0x008000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;

std::wstring Str(const wchar_t* text)
{
    return text ? text : L"";
}

CWnd* StatusBar(ProgressSink& ui, CWnd*& remembered)
{
    // Only a bar that was found is remembered; after a null result the search runs again at the
    // next call.
    if (!remembered)
        remembered = ui.FindStatusBar(AfxGetMainWnd());
    return remembered;
}

// Item 0 of the status bar, or three quarters of its client area when the
// item has no extent; left edge in by 1, right and bottom edges in by 1.
CRect ProgressRect(ProgressSink& ui, CWnd* bar)
{
    // For an empty item and a client area of 400 by 20 from the origin, right becomes 300 and the
    // inset is 1 (top 1, bottom 19); the final trim gives left 1, top 1, right 299, bottom 18.
    CRect r = ui.GetItemRect(bar, 0);
    if (r.IsRectEmpty()) {
        r = ui.GetClientRect(bar);
        r.right = r.left + r.Width() * 3 / 4;
        const int inset = r.Height() <= 20 ? 1 : 3;
        r.top += inset;
        r.bottom -= inset;
    }
    r.left += 1;
    r.right -= 1;
    r.bottom -= 1;
    return r;
}

// Item 0 painted plain, the bar invalidated and its text emptied.
void WipeStatusBar(ProgressSink& ui, CWnd* bar)
{
    CRect r = ui.GetItemRect(bar, 0);
    r.DeflateRect(1, 1);
    ui.FillArea(bar, r, ui.ButtonFaceColor(), kPlainArea);
    ui.Invalidate(bar);
    ui.SetWindowText(bar, L"");
}

void Beep(UINT type)
{
    if (ProgressSink* ui = ProgressUi())
        ui->MessageBeep(type);
}

// Raises the overall position to at least pos.
void RaiseOverall(UINT pos)
{
    // A failed exchange reloads cur, so the loop also ends when another thread has meanwhile
    // raised the position to pos or beyond. The value is not lowered here.
    UINT cur = s_overallPos.load(kRelaxed);
    while (cur < pos && !s_overallPos.compare_exchange_weak(cur, pos, kRelaxed)) {
    }
}

std::wstring CountText(UINT pos, UINT total)
{
    return L"( " + std::to_wstring(pos) + L" / " + std::to_wstring(total) + L" )";
}

double Ratio(UINT pos, UINT total)
{
    // A position beyond the total counts as 0, not as full: 3 of 4 gives 0.75, 5 of 4 gives 0. The
    // zero test also keeps the division defined.
    return total == 0 || total < pos ? 0.0 : double(pos) / double(total);
}

} // namespace

// --- Sink -------------------------------------------------------------------

void SetProgressSink(ProgressSink* sink)
{
    // The remembered bars came from the previous sink, so they are dropped with it. They are plain
    // pointers, which ties this call to the user-interface thread.
    s_sink.store(sink);
    s_messageStatusBar = nullptr;
    s_mfcStatusBar = nullptr;
}

ProgressSink* ProgressUi()
{
    // The main window is looked up for the calling thread, so a worker thread without one gets
    // null even while a sink is set. Callers take null as "do not draw".
    return AfxGetMainWnd() ? s_sink.load() : nullptr;
}

int PeekMessageOnce()
{
    if (ProgressSink* ui = ProgressUi())
        ui->PeekQueue();
    return 1;
}

bool PumpMessages()
{
    ProgressSink* ui = ProgressUi();
    if (!ui)
        return true;
    // At most 1000 calls, so a queue that keeps filling cannot hold the caller here. A 0 from
    // PumpOne ends the loop with true, a 2 gives false at once, and other values go on.
    for (int i = 0; i < 1000; ++i) {
        const int r = ui->PumpOne();
        if (r == 0)
            break;
        if (r == 2)
            return false;
    }
    return true;
}

int MessageAlert(const wchar_t* text, DWORD ms)
{
    // The empty Message saves the window title before the alert is drawn. Alert sleeps for ms,
    // then the destructor wipes the text, so the calling thread is blocked for the whole display.
    Message m(L"");
    m.Alert(text, ms);
    return 1;
}

int FlashMessage(const wchar_t* text, DWORD ms)
{
    return MessageAlert(text, ms);
}

// --- Message ----------------------------------------------------------------

int MessageDrawTiming()
{
    return GetProductInt(L"Message", L"DrawTiming", 100);
}

Message::Message(const wchar_t* text, COLORREF textColor, COLORREF backColor)
{
    // The title is read before SetText can draw, because without a status bar Show overwrites it
    // and Clear needs the old one to put back.
    if (ProgressSink* ui = ProgressUi()) {
        s_messageStatusBar = ui->FindStatusBar(AfxGetMainWnd());
        m_savedTitle = ui->GetWindowText(AfxGetMainWnd());
    }
    Message::SetText(text, textColor, backColor);
}

Message::Message(const Message& other)
{
    CopyFrom(other);
}

Message& Message::operator=(const Message& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void Message::CopyFrom(const Message& other)
{
    // Atomics cannot be copied as members, so each is loaded and stored by itself; a step taken
    // meanwhile may show in one value and not in another. With m_shown and m_savedTitle copied,
    // the copy's Clear also wipes the bar or restores the title.
    m_text = other.m_text;
    m_textColor = other.m_textColor;
    m_backColor = other.m_backColor;
    m_barColor = other.m_barColor;
    m_percent.store(other.m_percent.load(kRelaxed), kRelaxed);
    m_pos.store(other.m_pos.load(kRelaxed), kRelaxed);
    m_total.store(other.m_total.load(kRelaxed), kRelaxed);
    m_minTotal = other.m_minTotal;
    m_shown = other.m_shown;
    m_savedTitle = other.m_savedTitle;
}

Message::~Message()
{
    // The second condition covers a bar drawn without text. An object with neither text nor
    // progress leaves the display as it is.
    if (!m_text.empty() || (!m_savedTitle.empty() && GetPercent() > 0))
        Message::Clear();
}

int Message::SetText(const wchar_t* text, COLORREF textColor, COLORREF backColor)
{
    // The text is copied before Clear empties m_text, so the argument may point into the object's
    // own text. An empty text skips Clear and Show: the display, range and position stay.
    std::wstring t = Str(text);
    if (!t.empty())
        Clear();
    m_text = std::move(t);
    m_textColor = textColor;
    m_backColor = backColor;
    return m_text.empty() ? 1 : Show();
}

int Message::Notice(const wchar_t* text, DWORD ms)
{
    // The text is drawn before the wait and stays after it. The sleep happens on a thread that
    // cannot draw, too.
    const int r = SetText(text, kRed, kWhite);
    Beep(MB_ICONASTERISK);
    Sleep(ms);
    return r;
}

int Message::Alert(const wchar_t* text, DWORD ms)
{
    const int r = SetText(text, kWhite, kRed);
    Beep(MB_ICONQUESTION);
    Sleep(ms);
    return r;
}

int Message::Clear()
{
    m_text.clear();
    m_textColor = m_backColor = m_barColor = kNoColor;
    m_percent.store(0, kRelaxed);
    m_pos.store(0, kRelaxed);
    m_total.store(0, kRelaxed);
    // An object that has drawn nothing must not wipe what another one shows. The flag stays set
    // after a wipe, so a later Clear wipes again.
    if (!m_shown)
        return 1;
    ProgressSink* ui = ProgressUi();
    if (!ui)
        return 0;
    CWnd* bar = StatusBar(*ui, s_messageStatusBar);
    if (!bar)
        ui->SetWindowText(AfxGetMainWnd(), m_savedTitle);
    else if (ui->IsWindow(bar))
        WipeStatusBar(*ui, bar);
    return 1;
}

int Message::SetRange(int total, COLORREF barColor)
{
    m_percent.store(0, kRelaxed);
    m_total.store(total, kRelaxed);
    m_barColor = barColor;
    m_pos.store(0, kRelaxed);
    // A total of 0 means no range: nothing is drawn, and SetPos and StepBy return 0 until a total
    // is set.
    if (total == 0)
        return 1;
    m_minTotal = 1;
    return IsDrawTime() ? Show() : 1;
}

int Message::SetRangeMin(int total, int minTotal, COLORREF barColor)
{
    // SetRange sets the minimum back to 1 for a nonzero total, so the caller's minimum has to be
    // stored after it. The draw inside SetRange is therefore not held back by minTotal.
    const int r = SetRange(total, barColor);
    m_minTotal = minTotal;
    return r;
}

int Message::SetTextRange(const wchar_t* text, int total, COLORREF barColor)
{
    // The text is replaced without Clear, and without colors PaintStatusBar writes the label as
    // the bar's window text.
    m_text = Str(text);
    m_textColor = m_backColor = kNoColor;
    return SetRange(total, barColor);
}

int Message::SetTextRangeMin(const wchar_t* text, int total, int minTotal, COLORREF barColor)
{
    const int r = SetTextRange(text, total, barColor);
    m_minTotal = minTotal;
    return r;
}

int Message::SetTotal(int total)
{
    // Unlike SetRange this keeps the position and percentage, so a total can be corrected while
    // work is running.
    if (total < 1)
        return 0;
    m_total.store(total, kRelaxed);
    return 1;
}

int Message::SetPos(int i)
{
    const int total = m_total.load(kRelaxed);
    if (total == 0)
        return 0;
    // Work smaller than the minimum counts as handled but changes no percentage and draws nothing.
    if (total < m_minTotal)
        return 1;
    // Once 100 is reached, further positions are ignored until SetRange, Clear or a wrap in StepBy
    // sets the percentage back to 0.
    if (GetPercent() >= 100)
        return 0;
    // A worker thread leaves before IsDrawTime, which would store the tick and hold back the next
    // draw of the user-interface thread.
    if (!ProgressUi())
        return 0;
    // The percentage is that of i + 1, in 64 bits so that the product cannot overflow: i 4 of 10
    // gives 50. An overrun starts over, so i 149 of 100 gives 150 and then 50, while exactly 100
    // stays.
    int percent = int((int64_t(i) + 1) * 100 / total);
    for (int k = 0; k < 3 && percent > 100; ++k)
        percent -= 100;
    m_percent.store(percent, kRelaxed);
    return IsDrawTime() ? Show() : 1;
}

int Message::Step()
{
    return StepBy(1);
}

int Message::StepBy(int count)
{
    const int total = m_total.load(kRelaxed);
    if (total == 0 || count < 1)
        return 0;
    int pos = m_pos.load(kRelaxed);
    int next = 0;
    do {
        // A step stops at the total, and the step after that wraps to 0: with total 10, position 8
        // and count 5 give 10, the next call 0. The exchange loop recomputes from the current
        // position, so no thread's step is lost.
        next = pos < total ? int(std::min<int64_t>(int64_t(pos) + count, total)) : 0;
    } while (!m_pos.compare_exchange_weak(pos, next, kRelaxed));
    // Without this reset SetPos would refuse every position of the new round, as the percentage
    // may stand at 100.
    if (next == 0)
        m_percent.store(0, kRelaxed);
    return ProgressUi() ? SetPos(next) : 0;
}

double Message::GetRatio()
{
    const int total = m_total.load(kRelaxed);
    return total == 0 ? 0.0 : double(m_pos.load(kRelaxed)) / total;
}

int Message::GetPos()
{
    return m_pos.load(kRelaxed);
}

int Message::GetTotal()
{
    return m_total.load(kRelaxed);
}

bool Message::IsDrawTime()
{
    // The setting is read at the first call only; a change takes effect with the next start of the
    // program.
    static const int interval = MessageDrawTiming();
    const DWORD now = GetTickCount();
    const DWORD last = s_messageLastTick.load(kRelaxed);
    // The ticks are widened before subtracting. When the 32-bit counter wraps, say from 4294967290
    // to 5, the distance is huge and a draw follows instead of a long pause.
    if (std::llabs(int64_t(now) - int64_t(last)) < interval)
        return false;
    s_messageLastTick.store(now, kRelaxed);
    return true;
}

std::wstring Message::Label() const
{
    const int pos = m_pos.load(kRelaxed);
    if (pos <= 0)
        return m_text + L"  ";
    return m_text + L"  (" + std::to_wstring(pos) + L"/" + std::to_wstring(m_total.load(kRelaxed)) + L")  ";
}

int Message::Show()
{
    ProgressSink* ui = ProgressUi();
    if (!ui)
        return 0;
    m_shown = 1;
    CWnd* bar = StatusBar(*ui, s_messageStatusBar);
    if (!bar)
        return ShowInTitle(*ui, AfxGetMainWnd());
    ui->SetWindowText(bar, m_text);
    // Plain text needs no painting, since the window text just set is enough; a color or a range
    // does.
    if (m_textColor != kNoColor || m_backColor != kNoColor || m_total.load(kRelaxed) != 0)
        PaintStatusBar(*ui, bar);
    PeekMessageOnce();
    return 1;
}

// The title is rewritten at multiples of 5 %: saved title, three blanks, the
// label and one square per 5 %.
int Message::ShowInTitle(ProgressSink& ui, CWnd* mainWnd)
{
    const int percent = GetPercent();
    // At 35 % seven squares are written, at 37 % the title stays. The max keeps a negative
    // percentage, which a negative position can give, from turning into a huge count as size_t.
    if (percent % 5 == 0)
        ui.SetWindowText(mainWnd, m_savedTitle + L"   " + Label() + std::wstring(size_t(std::max(percent / 5, 0)), L'\x25A0'));
    PeekMessageOnce();
    return 1;
}

void Message::PaintStatusBar(ProgressSink& ui, CWnd* bar)
{
    const CRect r = ProgressRect(ui, bar);
    const COLORREF face = ui.ButtonFaceColor();
    const int percent = GetPercent();
    // The background is filled only at 0 %; later draws paint over what is there.
    if (percent == 0) {
        if (m_backColor == kNoColor)
            ui.FillArea(bar, r, face, kPlainArea);
        else
            ui.FillArea(bar, r, m_backColor, kFramedArea);
    }
    const std::wstring label = Label();
    if (m_textColor == kNoColor && m_backColor == kNoColor) {
        ui.SetWindowText(bar, label);
    } else {
        CRect t = r;
        t.left += 1;
        t.top += 1;
        ui.DrawLabel(bar, t, label, m_textColor, m_backColor == kNoColor ? face : m_backColor);
    }
    if (m_total.load(kRelaxed) == 0)
        return;
    CRect b = r;
    // The bar has the right half of the area. With left 1 and right 201 it starts at 101, and at
    // 50 % it ends at 151.
    b.left = (r.left + r.right) / 2;
    if (percent == 0) {
        ui.FillArea(bar, b, face, kPlainArea);
    } else {
        b.right = b.left + r.Width() / 2 * percent / 100;
        ui.FillArea(bar, b, m_barColor, kRaisedBar);
    }
}

// --- MessageBase ------------------------------------------------------------

MessageBase::MessageBase(const wchar_t* text, UINT total) : m_text(Str(text))
{
    // fetch_add gives the count before this object, so 0 marks the first one alive. The reset must
    // come before TakeTotal adds this object's total.
    if (s_liveCounters.fetch_add(1, kRelaxed) == 0) {
        s_overallPos.store(0, kRelaxed);
        s_overallTotal.store(0, kRelaxed);
    }
    TakeTotal(total);
    if (s_lastDrawMs.load(kRelaxed) == 0.0)
        s_lastDrawMs.store(double(GetTickCount()), kRelaxed);
}

MessageBase::~MessageBase()
{
    ClearCounters();
    int live = s_liveCounters.load(kRelaxed);
    // The count is not taken below 0. A successful exchange leaves live at the value before the
    // decrement, so live <= 1 below means that this was the last object.
    while (live > 0 && !s_liveCounters.compare_exchange_weak(live, live - 1, kRelaxed)) {
    }
    if (live <= 1) {
        s_overallPos.store(0, kRelaxed);
        s_overallTotal.store(0, kRelaxed);
    }
}

void MessageBase::TakeTotal(UINT total)
{
    // Totals below 10 are not taken, so such short work adds nothing to the overall total.
    if (total < 10)
        return;
    m_total.store(total, kRelaxed);
    s_overallTotal.fetch_add(total, kRelaxed);
}

void MessageBase::ClearCounters()
{
    // Only this object's counters are reset; its share stays in the overall ones. After a total of
    // 100, Clear and SetTotal(50), the overall total is 150.
    m_pos.store(0, kRelaxed);
    m_total.store(0, kRelaxed);
    m_shown.store(false, kRelaxed);
}

void MessageBase::ForgetDrawTime()
{
    s_lastDrawMs.store(0.0, kRelaxed);
}

bool MessageBase::Clear()
{
    ClearCounters();
    return true;
}

bool MessageBase::SetTextTotal(const wchar_t* text, UINT total)
{
    // The result is true even when SetTotal refuses a total below 10 and the old one stays.
    SetText(text);
    SetTotal(total);
    return true;
}

bool MessageBase::SetTotal(UINT total)
{
    if (total < 10)
        return false;
    const UINT old = m_total.exchange(total, kRelaxed);
    // Only the difference is added. It is unsigned and wraps on purpose of the arithmetic: going
    // from 100 to 40 adds 2^32 - 60, which lowers the sum by 60.
    s_overallTotal.fetch_add(total - old, kRelaxed);
    return true;
}

bool MessageBase::SetText(const wchar_t* text)
{
    m_text = Str(text);
    return true;
}

bool MessageBase::SetPos(UINT pos)
{
    if (pos > m_total.load(kRelaxed))
        return false;
    m_pos.store(pos, kRelaxed);
    // The overall position is raised to pos, not increased by it, so a position set by one counter
    // does not add to the steps of others.
    RaiseOverall(pos);
    return DrawThrottled();
}

// Draws at most every 100 ms. A thread that cannot draw leaves the draw
// time to the user-interface thread.
bool MessageBase::DrawThrottled()
{
    const double now = double(GetTickCount());
    if (std::fabs(now - s_lastDrawMs.load(kRelaxed)) < 100.0)
        return true;
    if (!ProgressUi())
        return false;
    s_lastDrawMs.store(now, kRelaxed);
    return Show();
}

bool MessageBase::Step()
{
    const UINT total = m_total.load(kRelaxed);
    if (total == 0)
        return false;
    UINT pos = m_pos.load(kRelaxed);
    UINT next = 0;
    do {
        next = pos < total ? pos + 1 : 0;
    } while (!m_pos.compare_exchange_weak(pos, next, kRelaxed));
    s_overallPos.fetch_add(1, kRelaxed);
    // Wide arithmetic: the percentage of totals above 42,949,672 stays exact.
    const bool changed = next == 0 || (uint64_t(next) - 1) * 100 / total != uint64_t(next) * 100 / total;
    // With a total of 1000, step 10 goes on to the draw (0 to 1 %) and step 11 returns here. A
    // worker gets false further on, but its step has been counted.
    if (!changed)
        return true;
    // Position and overall position are stepped already: storing them again
    // could undo another worker's step.
    return ProgressUi() ? DrawThrottled() : false;
}

UINT MessageBase::GetPos()
{
    return m_pos.load(kRelaxed);
}

UINT MessageBase::GetTotal()
{
    return m_total.load(kRelaxed);
}

double MessageBase::GetRatio()
{
    return Ratio(m_pos.load(kRelaxed), m_total.load(kRelaxed));
}

int MessageBase::ScalePos(int length)
{
    return int(GetRatio() * length);
}

double MessageBase::GetOverallRatio()
{
    return Ratio(s_overallPos.load(kRelaxed), s_overallTotal.load(kRelaxed));
}

int MessageBase::ScaleOverall(int length)
{
    return int(GetOverallRatio() * length);
}

std::wstring MessageBase::GetCountText()
{
    return CountText(m_pos.load(kRelaxed), m_total.load(kRelaxed));
}

std::wstring MessageBase::GetOverallCountText()
{
    const UINT total = s_overallTotal.load(kRelaxed);
    return total <= 1 ? std::wstring() : CountText(s_overallPos.load(kRelaxed), total);
}

bool MessageBase::Show()
{
    // The base has no display, so a due draw reports false here; MessageMFC supplies the status
    // bar and title.
    return false;
}

UINT MessageBase::OverallPos()
{
    return s_overallPos.load(kRelaxed);
}

UINT MessageBase::OverallTotal()
{
    return s_overallTotal.load(kRelaxed);
}

int MessageBase::LiveCounters()
{
    return s_liveCounters.load(kRelaxed);
}

// --- MessageMFC -------------------------------------------------------------

MessageMFC::MessageMFC(const wchar_t* text, UINT total) : MessageBase(L"", 0)
{
    MessageBase::SetText(text);
    TakeTotal(total);
    if (ProgressSink* ui = ProgressUi()) {
        // The title is saved only when there is no status bar, the one case in which it is
        // overwritten.
        if (!StatusBar(*ui, s_mfcStatusBar))
            m_savedTitle = ui->GetWindowText(AfxGetMainWnd());
    }
}

MessageMFC::~MessageMFC()
{
    // This runs before the base destructor resets the shown flag, which Clear needs to know
    // whether there is something to wipe.
    MessageMFC::Clear();
}

bool MessageMFC::Clear()
{
    if (ShownFlag()) {
        if (ProgressSink* ui = ProgressUi()) {
            CWnd* bar = StatusBar(*ui, s_mfcStatusBar);
            if (!bar)
                ui->SetWindowText(AfxGetMainWnd(), m_savedTitle);
            else if (ui->IsWindow(bar))
                WipeStatusBar(*ui, bar);
        }
        // With the draw time forgotten, the next counter's first draw does not wait for the
        // interval left by this one, unless a constructor starts a new interval first.
        ForgetDrawTime();
    }
    ClearCounters();
    m_barColor = kDefaultBarColor;
    return true;
}

bool MessageMFC::Show()
{
    ProgressSink* ui = ProgressUi();
    if (!ui)
        return false;
    if (StatusBar(*ui, s_mfcStatusBar))
        ShowInStatusBar();
    else
        ShowInTitle();
    return true;
}

bool MessageMFC::SetTextTotalColor(const wchar_t* text, UINT total, COLORREF barColor)
{
    SetText(text);
    SetTotal(total);
    SetBarColor(barColor);
    return true;
}

bool MessageMFC::SetBarColor(COLORREF color)
{
    m_barColor = color;
    return true;
}

bool MessageMFC::ShowInTitle()
{
    ProgressSink* ui = ProgressUi();
    if (!ui)
        return false;
    std::wstring bar(25, L'.');
    // The stars follow the overall ratio, cut to whole ones: 0.5 gives 12 stars and 13 dots. The
    // clamp keeps the fill inside the 25 characters.
    if (GetTotal() != 0)
        std::fill_n(bar.begin(), std::clamp(ScaleOverall(25), 0, 25), L'*');
    ui->SetWindowText(AfxGetMainWnd(),
                      m_savedTitle + L"    " + Text() + L"  " + GetOverallCountText() + L"  " + bar + L"  ");
    PeekMessageOnce();
    SetShown();
    return true;
}

bool MessageMFC::ShowInStatusBar()
{
    ProgressSink* ui = ProgressUi();
    CWnd* bar = ui ? StatusBar(*ui, s_mfcStatusBar) : nullptr;
    if (!bar)
        return false;
    const CRect r = ProgressRect(*ui, bar);
    const COLORREF face = ui->ButtonFaceColor();
    const UINT pos = GetPos();
    if (pos == 0)
        ui->FillArea(bar, r, face, kPlainArea);
    ui->SetWindowText(bar, Text() + L"  " + GetOverallCountText() + L"  ");
    // This object's own total decides whether there is a bar, but its length is the overall ratio:
    // with an area 200 wide and a ratio of 0.25 it covers 25 of the right half's 100.
    if (GetTotal() > 2) {
        CRect b = r;
        b.left = (r.left + r.right) / 2;
        if (pos == 0) {
            ui->FillArea(bar, b, face, kPlainArea);
        } else {
            b.top += 3;
            b.bottom -= 4;
            b.right = b.left + ScaleOverall(r.Width() / 2);
            ui->FillArea(bar, b, m_barColor, kRaisedBar);
        }
    }
    PeekMessageOnce();
    SetShown();
    return true;
}
