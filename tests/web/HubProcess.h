// q_hub_6 started by the tests on a folder, its output read through a
// pipe, ended by its process id.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Starts the server as a child process with its standard output on a pipe and hands that output
// out line by line. The constructor takes the first line as the server's address, from which Port
// and Token are cut, so both need a start that succeeded. EndsWithin and the destructor share
// m_ended, so the child is waited for once only.
extern char** environ;

using HubClock = std::chrono::steady_clock;

class Hub {
public:
    Hub(const std::string& folder, const std::vector<std::string>& options)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        std::vector<std::string> args = {std::string(QUELT_TEST_BIN_DIR) + "/q_hub_6", "--no-browser"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(folder);
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay unchanged until the spawn has
        // returned.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn returns an error number and may leave the pid undefined, so a failure is
        // recorded as -1.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held the writing end, read would never report the end of the output.
        close(out[1]);
        m_out = out[0];
        m_address = Line(10000);
    }
    ~Hub()
    {
        // A pid of -1 would make kill signal every process it may, and a pid already waited for
        // can belong to another process.
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    // The next output line, waiting up to ms; empty when none came.
    std::string Line(int ms)
    {
        const HubClock::time_point end = HubClock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const size_t at = m_buffer.find('\n');
            if (at != std::string::npos) {
                std::string line = m_buffer.substr(0, at);
                m_buffer.erase(0, at + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - HubClock::now()).count();
            pollfd p{m_out, POLLIN, 0};
            // A time used up must not reach poll, where a negative timeout means waiting without
            // end. A line begun but not finished stays in m_buffer for the next call.
            if (left <= 0 || poll(&p, 1, int(left)) <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            m_buffer.append(chunk, size_t(n));
        }
    }
    // True when the program ended within ms.
    bool EndsWithin(int ms)
    {
        const HubClock::time_point end = HubClock::now() + std::chrono::milliseconds(ms);
        while (HubClock::now() < end) {
            // WNOHANG gives 0 while the child runs. A match also reaps it, so a later call would
            // return false.
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return m_ended = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    const std::string& Address() const { return m_address; }
    // The first 17 characters are the scheme, the loopback host and the colon. With the next slash
    // at 21, four digits are taken.
    int Port() const { return std::stoi(m_address.substr(17, m_address.find('/', 17) - 17)); }
    std::string Token() const
    {
        // Takes what lies between the slash after the port and the closing character: with 30
        // characters and that slash at 21, 30 - 22 - 1 = 7.
        const size_t start = m_address.find('/', 17) + 1;
        return m_address.substr(start, m_address.size() - start - 1);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ended = false;
    std::string m_buffer, m_address;
};

