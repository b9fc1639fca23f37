#pragma once
// Bytes fed into a FillingBytes by a thread of their own, piece by piece,
// as an unpacking fills them: a reader on the test's thread meets the end
// of what is there at many places (at nearly every piece's end when the
// feed pauses after each, as the reader then waits). The feed ends whole after the last piece,
// or not whole after the first stop bytes; at its end it lets the bytes go
// for the reader (also when a failed assertion left the test early) and
// waits for its thread.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/FillingBytes.h"

class FillingFeed {
public:
    static constexpr size_t kAll = size_t(-1);

    FillingFeed(FillingBytes& filling, std::string bytes, size_t piece, size_t stop = kAll,
                std::chrono::microseconds pause = {})
        : m_filling(filling), m_bytes(std::move(bytes)),
          m_thread([this, piece, stop, pause] { Feed(piece, stop, pause); })
    {
    }
    ~FillingFeed()
    {
        m_filling.LetGo();
        m_thread.join();
    }
    FillingFeed(const FillingFeed&) = delete;
    FillingFeed& operator=(const FillingFeed&) = delete;

private:
    void Feed(size_t piece, size_t stop, std::chrono::microseconds pause)
    {
        const size_t end = std::min(stop, m_bytes.size());
        m_filling.Begin(reinterpret_cast<const unsigned char*>(m_bytes.data()), m_bytes.size());
        for (size_t filled = 0; filled < end;) {
            filled = std::min(end, filled + piece);
            m_filling.Filled(filled);
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
            else
                std::this_thread::yield();
        }
        m_filling.End(stop == kAll);
        m_filling.WaitLetGo();
    }

    FillingBytes& m_filling;
    const std::string m_bytes;
    std::thread m_thread;
};
