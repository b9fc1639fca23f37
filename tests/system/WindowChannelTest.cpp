// A registered window takes messages from other programs of the user
// through its channel socket.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Dialog.h"
#include "platform/GuiApp.h"
#include "platform/Messages.h"
#include "platform/PeerWindows.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "tests/common/Widgets.h"
#include "tests/system/GuiFixture.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

// Sends bytes to the socket file as another program would.
bool SendDatagram(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // A socket address has room for only about a hundred characters. Going through an open
    // descriptor of the folder keeps the path short however deep the folder lies.
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    // True means that the system took the whole datagram, not that the window accepted it. The
    // folder descriptor is closed only afterwards because the path leads through it.
    const bool sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                             sizeof address) == ssize_t(bytes.size());
    close(fd);
    close(dir);
    return sent;
}

// Lets events run until done answers true (or a minute is out).
void PumpUntil(const std::function<bool()>& done)
{
    // Gives up silently after the minute, so callers must check the result themselves. The steady
    // clock keeps a change of the system time from moving the end.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < end) {
        // Handlers run on this thread inside this call, so the values that done looks at need no
        // lock.
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Has(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

} // namespace

TEST_F(GuiTest, ChannelDeliversAcceptedMessagesOnly)
{
    TempEnv env;
    const HWND h = m_main.GetSafeHwnd();
    std::vector<MSG> got;
    SetWindowMessageHandler(h, [&](const MSG& msg) -> LRESULT {
        // The desktop may produce these messages on its own; leaving them out keeps the exact
        // count below stable.
        if (msg.message != WM_SETCURSOR && msg.message != WM_MOUSEMOVE && msg.message != WM_TIMER)
            got.push_back(msg);
        return 0;
    });
    ASSERT_TRUE(RegisterPeerWindow(h));
    const std::string folder = ToSysPath(PeerWindowFolder());
    const std::string name = RunShOutput("cd \"$0\" && ls | grep '\\.sock$'", {folder});
    ASSERT_FALSE(name.empty()) << "a socket beside the record";
    // Drops the line break that ls puts after the name. This relies on a single socket being in
    // the folder.
    const std::string sock = name.substr(0, name.size() - 1);

    ASSERT_TRUE(SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 480, 0})));
    // Refused: a message the channel does not take, a cut datagram, noise.
    std::string timer = FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 1, 0});
    // The message number starts at byte 8, low byte first, so 13 01 reads as 0x0113. The rest of
    // the datagram stays well formed.
    timer[8] = char(0x13), timer[9] = char(0x01); // WM_TIMER
    SendDatagram(folder, sock, timer);
    SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 2, 0}).substr(0, 27));
    SendDatagram(folder, sock, "hello");
    ASSERT_TRUE(SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 481, 7})));
    // Datagrams come in order: the refused ones before the last.
    PumpUntil([&] { return !got.empty() && got.back().wParam == 481; });
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(WM_COMMAND, got[0].message);
    EXPECT_EQ(480u, got[0].wParam);
    EXPECT_EQ(0, got[0].lParam);
    EXPECT_EQ(481u, got[1].wParam);
    EXPECT_EQ(7, got[1].lParam);

    EXPECT_TRUE(UnregisterPeerWindow(h));
    // grep fails when nothing matches, and the added true keeps that expected case from making the
    // command fail.
    EXPECT_EQ("", RunShOutput("cd \"$0\" && ls | grep '\\.sock$' || true", {folder})) << "the socket goes too";
    // The handler refers to the local vector, so it has to go before the vector does.
    SetWindowMessageHandler(h, nullptr);
}

TEST_F(GuiTest, FindWindowAndPlacementOfOwnWindows)
{
    const HWND h = m_main.GetSafeHwnd();
    EXPECT_EQ(h, FindWindowW(L"CWnd", L"Quelt main"));
    // A null class name matches any class; when a class is given, both it and the title must
    // match.
    EXPECT_EQ(h, FindWindowW(nullptr, L"Quelt main"));
    EXPECT_EQ(nullptr, FindWindowW(L"Other", L"Quelt main"));
    EXPECT_EQ(nullptr, FindWindowW(nullptr, L"墓石設計"));
    WINDOWPLACEMENT placement;
    EXPECT_TRUE(GetWindowPlacement(h, &placement));
    EXPECT_EQ(UINT(SW_SHOWNORMAL), placement.showCmd);
    EXPECT_TRUE(SetForegroundWindow(h));
    // A made-up handle belongs to no window, and both calls must report that by returning false.
    EXPECT_FALSE(GetWindowPlacement(reinterpret_cast<HWND>(uintptr_t(0x5555)), &placement));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(uintptr_t(0x5555)), WM_COMMAND, 1, 0));
}

TEST(WindowChannelDatagramTest, FormatAndParse)
{
    // The negative lParam checks that the sign survives the trip through the bytes.
    const ChannelRequest r{ChannelKind::Message, WM_SYSCOMMAND, 16, -2};
    const std::string bytes = FormatChannelDatagram(r);
    ASSERT_EQ(kChannelDatagramSize, bytes.size());
    // The length is given because the text holds zero bytes and would otherwise end at the first.
    // After the mark come the kind in 4 bytes, the message 0x0112 in 4 and the wParam 16 in 8,
    // each low byte first.
    EXPECT_EQ(std::string("QWC1\x01\0\0\0\x12\x01\0\0\x10\0\0\0\0\0\0\0", 20), bytes.substr(0, 20));
    ChannelRequest out;
    ASSERT_TRUE(ParseChannelDatagram(bytes.data(), bytes.size(), out));
    EXPECT_EQ(WM_SYSCOMMAND, out.message);
    EXPECT_EQ(16u, out.wParam);
    EXPECT_EQ(-2, out.lParam);
    std::string kind5 = bytes;
    // Byte 4 holds the kind, and 5 is not one the parser takes.
    kind5[4] = 5;
    EXPECT_FALSE(ParseChannelDatagram(kind5.data(), kind5.size(), out));
    // The size must fit exactly: one byte too many is refused, as is an empty input.
    EXPECT_FALSE(ParseChannelDatagram((bytes + "x").data(), bytes.size() + 1, out));
    EXPECT_FALSE(ParseChannelDatagram(nullptr, 0, out));
    EXPECT_TRUE(IsChannelMessage(WM_CLOSE));
    EXPECT_FALSE(IsChannelMessage(WM_TIMER));
}

TEST(WindowChannelDatagramTest, DropsOfAbsoluteUtf8PathsOnly)
{
    const auto drop = [](std::vector<std::string> files) {
        ChannelRequest r{ChannelKind::Drop};
        r.files = std::move(files);
        return r;
    };
    const std::string cube = FormatChannelDatagram(drop({"/tmp/cube.obj"}));
    // Twelve bytes of mark, kind and path count, then 4 for the length of the path and 13 for the
    // path itself: 29.
    EXPECT_EQ(cube, std::string("QWC1\x04\0\0\0\x01\0\0\0\x0D\0\0\0/tmp/cube.obj", 29));
    // With the slash in front the path has 16,365 bytes, and 12 + 4 bytes before it make a
    // datagram of 16,381, just under the limit of 16,384.
    const std::string big(kMaxDropDatagram - 20, 'a');
    // Most refused rows change one place of the good datagram: offset 8 is the path count, 12 the
    // path length, 16 the leading slash and 20 a byte inside the path.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> files; // empty: refused
    } cases[] = {
        {"one file", cube, {"/tmp/cube.obj"}},
        {"in drop order", FormatChannelDatagram(drop({"/b/墓石.obj", "/a/x y.stl"})), {"/b/墓石.obj", "/a/x y.stl"}},
        {"up to the limit", FormatChannelDatagram(drop({"/" + big})), {"/" + big}},
        {"a byte after the last path", cube + "x", {}},
        {"the last path cut", cube.substr(0, cube.size() - 1), {}},
        {"more paths counted than sent", std::string(cube).replace(8, 1, "\x02"), {}},
        {"a length past the end", std::string(cube).replace(12, 1, "\xF0"), {}},
        {"no path", std::string("QWC1\x04\0\0\0\0\0\0\0", 12), {}},
        {"a relative path", std::string(cube).replace(16, 1, "t"), {}},
        {"a NUL inside", std::string(cube).replace(20, 1, std::string(1, '\0')), {}},
        {"not UTF-8", std::string(cube).replace(20, 1, "\xFF"), {}},
        // 12 + 4 + 16369 bytes: one more than the limit.
        {"longer than the limit",
         std::string("QWC1\x04\0\0\0\x01\0\0\0\xF1\x3F\0\0/", 17) + std::string(16368, 'a'),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelRequest out;
        const bool parsed = ParseChannelDatagram(c.bytes.data(), c.bytes.size(), out);
        // No accepted row has an empty list, because a drop without paths is itself refused, so an
        // empty list can stand for a refusal.
        ASSERT_EQ(parsed, !c.files.empty());
        if (parsed) {
            EXPECT_EQ(out.kind, ChannelKind::Drop);
            EXPECT_EQ(out.files, c.files);
            // An accepted datagram must format back to the same bytes, which ties the two
            // functions to one layout.
            EXPECT_EQ(FormatChannelDatagram(out), c.bytes);
        }
    }
    // What the parser refuses is never sent.
    EXPECT_EQ(FormatChannelDatagram(drop({})), "");
    EXPECT_EQ(FormatChannelDatagram(drop({"relative"})), "");
    // Four more bytes bring the datagram to 16,385, one over the limit.
    EXPECT_EQ(FormatChannelDatagram(drop({"/" + big + "aaaa"})), "");
}

namespace {

// A dialog that registers itself and records what reaches it: the drops
// (each pumping events while it runs, as progress output does) and the
// commands, in order.
class DropTarget : public CDialog {
public:
    // The flag decides whether the dialog takes drops at all; without it OnDropFiles is not
    // reached.
    explicit DropTarget(bool acceptFiles) : CDialog(Template(acceptFiles)) {}
    std::vector<std::string> events;
    std::vector<std::wstring> names;
    // Called in the drop entry before it lets events run.
    std::function<void()> duringDrop;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The handler is set before the window is registered, so it is in place by the time a
        // request can arrive.
        SetWindowMessageHandler(GetSafeHwnd(), [this](const MSG& msg) -> LRESULT {
            // Returning 0 leaves other messages to the default handling, which the close test at
            // the end depends on.
            if (msg.message != WM_COMMAND)
                return 0;
            events.push_back("command " + std::to_string(msg.wParam));
            return 1;
        });
        RegisterPeerWindow(GetSafeHwnd());
        return TRUE;
    }
    // Unregisters while the window handle can still be read.
    void OnDestroy() override { UnregisterPeerWindow(GetSafeHwnd()); }
    void OnDropFiles(HDROP drop) override
    {
        events.push_back("drop");
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // A null buffer asks for the length, which leaves out the closing zero, hence the 1
            // added. The next line cuts the text back to the characters copied.
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            name.resize(DragQueryFileW(drop, i, name.data(), UINT(name.size())));
            names.push_back(name);
        }
        // Releases the drop data, so the names have to be copied before this.
        DragFinish(drop);
        if (duringDrop)
            duringDrop();
        // Keeps the drop open until the command arrives. If requests waited for the drop to
        // finish, this would run out its minute and the command would be recorded after the end of
        // the drop.
        PumpUntil([this] { return Has(events, "command 1003"); });
        events.push_back("drop end");
    }

private:
    static DialogTemplate Template(bool acceptFiles)
    {
        DialogTemplate t;
        t.caption = L"Drop target";
        t.cx = 100;
        t.cy = 60;
        t.acceptFiles = acceptFiles;
        return t;
    }
};

} // namespace

// A drop request reaches the dialog's drop entry as the toolkit's drop
// does: names in order, in program form, a link as its target. A request
// sent while the drop runs reaches the window at the events the drop lets
// run (so a close stops a long read), not after the drop.
TEST_F(GuiTest, ChannelRequestsReachTheWindowWhileADropRuns)
{
    TempEnv env;
    // Makes two empty files and a link to one of them, so that the link's target shows up as a
    // different name.
    RunSh("mkdir -p \"$0/d\" && : > \"$0/d/b.stl\" && : > \"$0/d/a.obj\" && ln -s a.obj \"$0/d/link.obj\"",
          {env.Sys()});
    const std::string folder = ToSysPath(PeerWindowFolder());
    for (const bool accepts : {true, false}) {
        SCOPED_TRACE(accepts);
        DropTarget dlg(accepts);
        std::string sock;
        // Takes the socket name by reference because it is still empty here; send fills it in
        // before the command can run.
        const auto command = [&] {
            EXPECT_TRUE(SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 1003, 0})));
        };
        dlg.duringDrop = command;
        const auto send = [&] {
            // The socket appears only when the dialog registers itself during its start, so the
            // name is looked up from inside the running dialog.
            const std::string name = RunShOutput("cd \"$0\" && ls | grep '\\.sock$'", {folder});
            ASSERT_FALSE(name.empty());
            sock = name.substr(0, name.size() - 1);
            ChannelRequest drop{ChannelKind::Drop};
            // The order is not alphabetical, so a sorted list would be noticed.
            drop.files = {env.Sys() + "/d/b.stl", env.Sys() + "/d/link.obj"};
            ASSERT_TRUE(SendDatagram(folder, sock, FormatChannelDatagram(drop)));
            // Without a drop entry the request comes after the drop's.
            if (!accepts)
                command();
        };
        // DoModal blocks until the dialog ends, so the work is queued first and runs inside the
        // dialog's own event loop.
        QTimer::singleShot(0, [&] {
            send();
            // In the case without a drop entry the command was sent after the drop, so once it has
            // arrived the drop would have shown up too.
            PumpUntil([&] { return Has(dlg.events, accepts ? "drop end" : "command 1003"); });
            // Runs even when the wait timed out, so that DoModal returns and the checks below can
            // fail instead of the test hanging.
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        if (accepts) {
            // The command between the two drop marks is the proof that it was delivered while the
            // drop was still running.
            EXPECT_EQ(dlg.events, (std::vector<std::string>{"drop", "command 1003", "drop end"}));
            EXPECT_EQ(dlg.names, (std::vector<std::wstring>{env.Wide("/d/b.stl"), env.Wide("/d/a.obj")}));
        } else {
            EXPECT_EQ(dlg.events, (std::vector<std::string>{"command 1003"})) << "no drop entry";
        }
    }
}

// A close posted to a dialog that does not handle it cancels the dialog,
// as the system's default handling does.
TEST_F(GuiTest, UnhandledCloseCancelsTheDialog)
{
    DropTarget dlg(false);
    // The handle is read when the timer fires, inside DoModal, because the window does not exist
    // before that.
    QTimer::singleShot(0, [&] { PostMessage(dlg.GetSafeHwnd(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
