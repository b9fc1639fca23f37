// Native outline buffers written by hand: contour headers, curve records
// and 16.16 values, little-endian, as GetGlyphOutline's native format.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

class NativeBuffer {
public:
    std::vector<BYTE> bytes;

    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        bytes.push_back(BYTE(v));
        bytes.push_back(BYTE(v >> 8));
    }
    void Fixed(double v) { U32(uint32_t(int32_t(std::lround(v * 65536)))); }
    void Point(double x, double y)
    {
        Fixed(x);
        Fixed(y);
    }
    // Opens a contour at (x, y); its cb is set by EndContour.
    void BeginContour(double x, double y, uint32_t type = 24)
    {
        m_open = bytes.size();
        U32(0);
        U32(type);
        Point(x, y);
    }
    void Curve(uint16_t type, const std::vector<std::pair<double, double>>& points)
    {
        U16(type);
        U16(uint16_t(points.size()));
        for (const auto& [x, y] : points)
            Point(x, y);
    }
    void EndContour()
    {
        const uint32_t cb = uint32_t(bytes.size() - m_open);
        for (int i = 0; i < 4; ++i)
            bytes[m_open + size_t(i)] = BYTE(cb >> (8 * i));
    }

private:
    size_t m_open = 0;
};

// Two contours with line, quadratic and cubic records: every curve bends
// by a right angle or runs straight, so the samples are exact.
inline NativeBuffer TwoContourFixture()
{
    NativeBuffer b;
    b.BeginContour(-2.25, 0.5);
    b.Curve(1, {{10, 0}});
    b.Curve(2, {{10, 10}, {0, 10}});
    b.EndContour();
    b.BeginContour(20, 0);
    b.Curve(3, {{20, 4}, {28, 4}, {28, 0}});
    b.Curve(2, {{28, 5}, {28, 10}});
    b.Curve(2, {{28, 10}, {20, 10}});
    b.Curve(2, {{18, 10}, {18, 6}, {20, 6}});
    b.EndContour();
    return b;
}
