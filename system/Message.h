// The progress display: a text with a count and a percentage bar in item 0 of
// the main window's status bar, or in the window title when it has none.
// `Message` keeps its own counters; `MessageBase`/`MessageMFC` counters nest
// and add up into one overall position and total. Both are made on the stack
// by the operation that reports.
//
// Threads: counters are relaxed atomics, so workers of parallel loops may
// step them. Only a thread with a main window and a registered sink (the
// user-interface thread) draws or looks at the message queue; everywhere else
// the counters change and the drawing operations answer 0 or false.
#pragma once

#include <atomic>
#include <string>

#include "platform/WinTypes.h"
#include "system/ProgressSink.h"

class Message {
public:
    // Looks up the status bar afresh and saves the main window's title (on the
    // user-interface thread), then SetText.
    explicit Message(const wchar_t* text = L"", COLORREF textColor = kNoColor, COLORREF backColor = kNoColor);
    Message(const Message& other);
    Message& operator=(const Message& other);
    // Clears what it drew (restores the title in title mode).
    virtual ~Message();

    // Stores text and colours (a non-empty text clears first); an empty text
    // answers 1 without drawing, else Show.
    virtual int SetText(const wchar_t* text, COLORREF textColor = kNoColor, COLORREF backColor = kNoColor);
    // Red text on white with a beep, then sleeps ms.
    virtual int Notice(const wchar_t* text, DWORD ms);
    // White text on red with a beep, then sleeps ms.
    virtual int Alert(const wchar_t* text, DWORD ms);
    // Empties text and counters; repaints when something was shown.
    virtual int Clear();
    virtual int SetRangeMin(int total, int minTotal, COLORREF barColor = kNoColor);
    virtual int SetTextRangeMin(const wchar_t* text, int total, int minTotal, COLORREF barColor = kNoColor);
    // Position and percentage to 0; draws when the draw interval has passed.
    virtual int SetRange(int total, COLORREF barColor = kNoColor);
    virtual int SetTextRange(const wchar_t* text, int total, COLORREF barColor = kNoColor);
    // The percentage of position i (0-based); draws when the interval has
    // passed. Answers 0 once 100 % is reached, until the range is set again.
    virtual int SetPos(int i);
    // Below 1: 0. Otherwise sets the total without drawing; 1.
    virtual int SetTotal(int total);
    // One step; at the total the position wraps to 0.
    virtual int Step();
    // count steps at once (a block of work done), the position stopping at
    // the total; from the total it wraps to 0 as Step does. Below 1: 0.
    int StepBy(int count);
    // position / total; 0 for a total of 0.
    virtual double GetRatio();
    virtual int GetPos();
    virtual int GetTotal();
    virtual int Show();

    // True when at least the draw interval has passed since the last draw of
    // any Message; then remembers the current tick.
    static bool IsDrawTime();
    // The label: the text and two blanks, or "%s  (%d/%d)  " when the
    // position is above 0.
    std::wstring Label() const;
    int GetPercent() const { return m_percent.load(std::memory_order_relaxed); }

private:
    void CopyFrom(const Message& other);
    int ShowInTitle(ProgressSink& ui, CWnd* mainWnd);
    void PaintStatusBar(ProgressSink& ui, CWnd* bar);

    std::wstring m_text;
    COLORREF m_textColor = kNoColor;
    COLORREF m_backColor = kNoColor;
    COLORREF m_barColor = kNoColor;
    std::atomic<int> m_percent{0};
    std::atomic<int> m_pos{0};
    std::atomic<int> m_total{0};
    int m_minTotal = 1;
    int m_shown = 0;
    std::wstring m_savedTitle;
};

// The draw interval of Message in ms: the product profile's section
// "Message", key "DrawTiming", default 100; read once per run.
int MessageDrawTiming();

class MessageBase {
public:
    // The first live counter starts the overall count again; a total of 10 or
    // more is taken and added to the overall total, a smaller one ignored.
    explicit MessageBase(const wchar_t* text = L"", UINT total = 0);
    MessageBase(const MessageBase&) = delete;
    MessageBase& operator=(const MessageBase&) = delete;
    // The end of the last live counter resets the overall position and total.
    virtual ~MessageBase();

    virtual bool Clear();
    virtual bool SetTextTotal(const wchar_t* text, UINT total);
    // Below 10: false. Otherwise the overall total changes by the difference.
    virtual bool SetTotal(UINT total);
    virtual bool SetText(const wchar_t* text);
    // One step (wrapping to 0 at the total); the overall position grows by 1.
    // Draws only when the integer percentage changes.
    virtual bool Step();
    // Beyond the total: false. Draws at most every 100 ms.
    virtual bool SetPos(UINT pos);
    virtual UINT GetPos();
    virtual UINT GetTotal();
    virtual int ScalePos(int length);
    virtual double GetRatio();
    virtual int ScaleOverall(int length);
    virtual double GetOverallRatio();
    // "( 3 / 10 )".
    virtual std::wstring GetCountText();
    // The same for the overall values; empty while the overall total is 0 or 1.
    virtual std::wstring GetOverallCountText();
    // Draws nothing; false.
    virtual bool Show();

    static UINT OverallPos();
    static UINT OverallTotal();
    static int LiveCounters();

protected:
    const std::wstring& Text() const { return m_text; }
    bool ShownFlag() const { return m_shown.load(std::memory_order_relaxed); }
    void SetShown() { m_shown.store(true, std::memory_order_relaxed); }
    void ClearCounters();
    void TakeTotal(UINT total);
    static void ForgetDrawTime();

private:
    bool DrawThrottled();

    std::wstring m_text;
    std::atomic<UINT> m_pos{0};
    std::atomic<UINT> m_total{0};
    std::atomic<bool> m_shown{false};
};

class MessageMFC : public MessageBase {
public:
    explicit MessageMFC(const wchar_t* text = L"", UINT total = 0);
    ~MessageMFC() override;

    bool Clear() override;
    bool Show() override;
    bool SetTextTotalColor(const wchar_t* text, UINT total, COLORREF barColor);
    bool SetBarColor(COLORREF color);
    COLORREF GetBarColor() const { return m_barColor; }
    // The text, the overall count and a bar of 25 characters in the title.
    bool ShowInTitle();
    // The text, the overall count and the bar in item 0 of the status bar.
    bool ShowInStatusBar();

private:
    std::wstring m_savedTitle;
    COLORREF m_barColor = 0x008000;
};

// Looks at the calling thread's message queue once without removing
// anything; 1.
int PeekMessageOnce();
// Removes, translates and dispatches waiting messages, at most 1,000; false
// when it meets the quit message (consumed, not dispatched), else true.
bool PumpMessages();
// Shows the text white on red with a beep for ms milliseconds, then clears; 1.
int MessageAlert(const wchar_t* text, DWORD ms);
int FlashMessage(const wchar_t* text, DWORD ms);
