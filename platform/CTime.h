// A point in time as seconds since 1970-01-01 UTC (the framework's CTime
// value, as file status records carry it).
#pragma once

#include <cstdint>

class CTime {
public:
    CTime() = default;
    CTime(int64_t t) : m_time(t) {}

    static CTime GetCurrentTime();
    int64_t GetTime() const { return m_time; }

    friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const CTime& a, const CTime& b) { return a.m_time != b.m_time; }
    friend bool operator<(const CTime& a, const CTime& b) { return a.m_time < b.m_time; }
    friend bool operator>(const CTime& a, const CTime& b) { return a.m_time > b.m_time; }
    friend bool operator<=(const CTime& a, const CTime& b) { return a.m_time <= b.m_time; }
    friend bool operator>=(const CTime& a, const CTime& b) { return a.m_time >= b.m_time; }

private:
    int64_t m_time = 0;
};
