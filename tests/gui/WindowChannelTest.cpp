// A registered window takes messages from other programs of the user
// through its channel socket.
#include <gtest/gtest.h>

#include <QApplication>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/GuiApp.h"
#include "platform/Messages.h"
#include "platform/PeerWindows.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "tests/gui/GuiFixture.h"

namespace {

// Sends bytes to the socket file as another program would.
bool SendDatagram(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // sun_path holds only 108 bytes on Linux, so a deep folder is reached through the short
    // /proc/self/fd link of an open descriptor. The descriptor must stay open until sendto has
    // resolved that path.
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    const bool sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                             sizeof address) == ssize_t(bytes.size());
    close(fd);
    close(dir);
    return sent;
}

// Runs Qt events until the deadline instead of stopping at the first message, so a datagram
// accepted by mistake also has time to show up.
void PumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST_F(GuiTest, ChannelDeliversAcceptedMessagesOnly)
{
    TempEnv env;
    const HWND h = m_main.GetSafeHwnd();
    std::vector<MSG> got;
    // Messages the window may get by itself, such as mouse moves, are left out so that the exact
    // count below holds. The handler captures got by reference and must be removed before the test
    // returns.
    SetWindowMessageHandler(h, [&](const MSG& msg) -> LRESULT {
        if (msg.message != WM_SETCURSOR && msg.message != WM_MOUSEMOVE && msg.message != WM_TIMER)
            got.push_back(msg);
        return 0;
    });
    ASSERT_TRUE(RegisterPeerWindow(h));
    const std::string folder = ToSysPath(PeerWindowFolder());
    const std::string name = RunShOutput("cd \"$0\" && ls | grep '\\.sock$'", {folder});
    ASSERT_FALSE(name.empty()) << "a socket beside the record";
    // Cuts the newline that ends the ls output, leaving the bare socket name.
    const std::string sock = name.substr(0, name.size() - 1);

    ASSERT_TRUE(SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 480, 0})));
    // Refused: a message the channel does not take, a cut datagram, noise.
    std::string timer = FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 1, 0});
    // Bytes 8 and 9 are the low bytes of the little-endian message number, so 0x13 and 0x01 give
    // 0x0113.
    timer[8] = char(0x13), timer[9] = char(0x01); // WM_TIMER
    SendDatagram(folder, sock, timer);
    SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 2, 0}).substr(0, 27));
    SendDatagram(folder, sock, "hello");
    // A valid message after the refused ones shows that they do not stop the channel.
    ASSERT_TRUE(SendDatagram(folder, sock, FormatChannelDatagram({ChannelKind::Message, WM_COMMAND, 481, 7})));
    PumpFor(300);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(WM_COMMAND, got[0].message);
    EXPECT_EQ(480u, got[0].wParam);
    EXPECT_EQ(0, got[0].lParam);
    EXPECT_EQ(481u, got[1].wParam);
    EXPECT_EQ(7, got[1].lParam);

    EXPECT_TRUE(UnregisterPeerWindow(h));
    // grep exits with 1 when nothing matches; "|| true" turns that expected outcome into success.
    EXPECT_EQ("", RunShOutput("cd \"$0\" && ls | grep '\\.sock$' || true", {folder})) << "the socket goes too";
    SetWindowMessageHandler(h, nullptr);
}

TEST_F(GuiTest, FindWindowAndPlacementOfOwnWindows)
{
    const HWND h = m_main.GetSafeHwnd();
    EXPECT_EQ(h, FindWindowW(L"CWnd", L"Quelt main"));
    // A null class name matches windows of any class, so the title alone decides.
    EXPECT_EQ(h, FindWindowW(nullptr, L"Quelt main"));
    EXPECT_EQ(nullptr, FindWindowW(L"Other", L"Quelt main"));
    EXPECT_EQ(nullptr, FindWindowW(nullptr, L"墓石設計"));
    WINDOWPLACEMENT placement;
    EXPECT_TRUE(GetWindowPlacement(h, &placement));
    EXPECT_EQ(UINT(SW_SHOWNORMAL), placement.showCmd);
    EXPECT_TRUE(SetForegroundWindow(h));
    // 0x5555 is a made-up handle: the calls must report failure for it.
    EXPECT_FALSE(GetWindowPlacement(reinterpret_cast<HWND>(uintptr_t(0x5555)), &placement));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(uintptr_t(0x5555)), WM_COMMAND, 1, 0));
}

TEST(WindowChannelDatagramTest, FormatAndParse)
{
    const ChannelRequest r{ChannelKind::Message, WM_SYSCOMMAND, 16, -2};
    const std::string bytes = FormatChannelDatagram(r);
    ASSERT_EQ(kChannelDatagramSize, bytes.size());
    // After "QWC1" come the kind as 32 bits, the message 0x0112 as 32 bits and wParam 16 (0x10) as
    // 64 bits, all little-endian. The explicit length of 20 is needed because the literal contains
    // zero bytes.
    EXPECT_EQ(std::string("QWC1\x01\0\0\0\x12\x01\0\0\x10\0\0\0\0\0\0\0", 20), bytes.substr(0, 20));
    ChannelRequest out;
    ASSERT_TRUE(ParseChannelDatagram(bytes.data(), bytes.size(), out));
    EXPECT_EQ(WM_SYSCOMMAND, out.message);
    EXPECT_EQ(16u, out.wParam);
    // A negative value shows that the sign survives the round trip.
    EXPECT_EQ(-2, out.lParam);
    std::string kind4 = bytes;
    // Byte 4 is the low byte of the kind; 4 is a value the parser refuses.
    kind4[4] = 4;
    EXPECT_FALSE(ParseChannelDatagram(kind4.data(), kind4.size(), out));
    // The length must match exactly: a single extra byte is refused, as is empty input.
    EXPECT_FALSE(ParseChannelDatagram((bytes + "x").data(), bytes.size() + 1, out));
    EXPECT_FALSE(ParseChannelDatagram(nullptr, 0, out));
    EXPECT_TRUE(IsChannelMessage(WM_CLOSE));
    EXPECT_FALSE(IsChannelMessage(WM_TIMER));
}
