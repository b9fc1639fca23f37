// Bytes that one thread fills from the front while another reads the part
// already filled. The filler shows where the bytes stand (Begin), counts
// them as they come (Filled) and ends (End); before it moves or frees them
// it waits for the reader to let go (WaitLetGo). The reader waits for the
// bytes (WaitBegin) and for more of them (WaitBeyond), and lets go (LetGo).
// Every wait sleeps on a condition variable.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

class FillingBytes {
public:
    // Filler: the bytes stand at data, with room for the expected count;
    // nothing is filled yet.
    void Begin(const unsigned char* data, size_t expected)
    {
        Change([&] {
            m_data = data;
            m_expected = expected;
            m_begun = true;
        });
    }
    // Filler: the first filled bytes hold what they will hold.
    void Filled(size_t filled)
    {
        Change([&] { m_filled = filled; });
    }
    // Filler: no more bytes come; whole when the filled ones are all of
    // them, checked. Only the first end counts.
    void End(bool whole)
    {
        Change([&] {
            m_ended = true;
            m_whole = whole && m_begun;
        });
    }
    // Filler: returns when the reader has let go (at once when the bytes
    // never began).
    void WaitLetGo()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_begun || m_letGo; });
    }

    // Reader: the bytes once they began; null when the filling ended
    // without them.
    const unsigned char* WaitBegin()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_begun || m_ended; });
        return m_begun ? m_data : nullptr;
    }
    // Reader: the count filled once it is above have or the filling ended.
    size_t WaitBeyond(size_t have)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_filled > have || m_ended; });
        return m_filled;
    }
    // Reader: the count the bytes are expected to reach.
    size_t Expected()
    {
        const std::lock_guard lock(m_mutex);
        return m_expected;
    }
    // Reader: the filling ended with every byte, checked.
    bool Whole()
    {
        const std::lock_guard lock(m_mutex);
        return m_whole;
    }
    // Reader: the bytes are no longer read.
    void LetGo()
    {
        const std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    // The filler's change, told to the reader; none once the filling ended.
    template <typename F> void Change(F change)
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        change();
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const unsigned char* m_data = nullptr;
    size_t m_expected = 0, m_filled = 0;
    bool m_begun = false, m_ended = false, m_whole = false, m_letGo = false;
};
