// A companion program of the test's own: a verified window record of a live
// process (a sleeping child the fake starts) and a channel socket beside it,
// which the test reads. The record lives in the peer-window folder of the
// environment the fake is started in.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/PeerWindows.h"
#include "platform/SysPath.h"
#include "platform/WindowChannel.h"
#include "tests/common/PeerSocket.h"
#include "tests/common/Scratch.h"

constexpr int64_t kFakeCompanionHandle = 0x1234560;

class FakeCompanion {
public:
    FakeCompanion() = default;
    FakeCompanion(const FakeCompanion&) = delete;
    FakeCompanion& operator=(const FakeCompanion&) = delete;
    ~FakeCompanion()
    {
        Stop();
        if (m_sleeper > 0)
            RunSh("kill \"$0\"", {std::to_string(m_sleeper)});
    }

    // Registers the window "HewmarkFrame" with the title under the record
    // handle; pid names the record's process (0: the fake's own live one).
    // False when the record or the socket cannot be made.
    bool Start(const std::wstring& title, int pid = 0)
    {
        Stop();
        if (m_sleeper <= 0) {
            const std::string out = RunShOutput("sleep 600 >/dev/null 2>&1 & echo $!");
            m_sleeper = out.empty() ? 0 : std::stoi(out);
        }
        m_folder = ToSysPath(PeerWindowFolder());
        if (m_folder.empty() || m_sleeper <= 0)
            return false;
        const int owner = pid ? pid : m_sleeper;
        char name[64];
        std::snprintf(name, sizeof name, "%d_%llx", owner, static_cast<unsigned long long>(kFakeCompanionHandle));
        m_name = name;
        WriteSysFile(m_folder + m_name + ".win", FormatPeerRecord(PeerWindow{owner, L"HewmarkFrame", title}));
        m_socket = BindDatagram(m_folder, m_name + ".sock");
        return m_socket >= 0;
    }
    // Removes the record and the socket.
    void Stop()
    {
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
        if (!m_name.empty())
            RunSh("rm -f \"$0$1.win\" \"$0$1.sock\"", {m_folder, m_name});
        m_name.clear();
    }
    // The requests that reached the companion since the last call.
    std::vector<ChannelRequest> Received()
    {
        std::vector<ChannelRequest> out;
        std::vector<char> data(kMaxDropDatagram + 1);
        ssize_t n;
        while (m_socket >= 0 && (n = recv(m_socket, data.data(), data.size(), 0)) >= 0) {
            ChannelRequest r;
            if (ParseChannelDatagram(data.data(), size_t(n), r))
                out.push_back(r);
        }
        return out;
    }
    // The posted messages among requests (not the activate requests).
    static std::vector<ChannelRequest> Messages(const std::vector<ChannelRequest>& all)
    {
        std::vector<ChannelRequest> out;
        for (const ChannelRequest& r : all)
            if (r.kind == ChannelKind::Message)
                out.push_back(r);
        return out;
    }

private:
    int m_sleeper = 0;
    int m_socket = -1;
    std::string m_folder;
    std::string m_name;
};
