// ezdxf (a peer, run as a program) writes R12 and R2000 drawings and lists
// what it reads back; DxfIn must keep the same entities with the same
// values, and the conversion's log line must count the rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cad/DxfIn.h"
#include "parts/PartsA.h"
#include "platform/SysPath.h"
#include "platform/UtfBytes.h"
#include "platform/Utf8.h"
#include "system/LogMessage.h"
#include "tests/common/Scratch.h"

namespace {

// Joins the numbers with single spaces and no trailing one. 17 significant digits are enough to
// tell any two doubles apart, so equal texts mean equal values. The longest output is 24
// characters, well within buf.
std::string Num(std::initializer_list<double> values)
{
    std::string text;
    char buf[40];
    for (double v : values) {
        std::snprintf(buf, sizeof buf, "%.17g", v);
        text += (text.empty() ? "" : " ") + std::string(buf);
    }
    return text;
}

// Ends with a space, so what follows can be appended directly. A SOLID, which adds nothing more,
// therefore leaves a line with a space at its end, and the peer's text must have it too.
std::string Head(const char* kind, const DxfCommon& e)
{
    return std::string(kind) + " " + WideToUtf8(e.m_layer) + " " + std::to_string(e.m_color) + " ";
}

// The listing of the peer script, from our document.
std::string Listing(const Dxf& doc)
{
    const DxfEntities& d = doc.m_entities;
    // Entities come out grouped by kind, not in drawing order, and the skipped kinds last. The
    // test compares this text whole, so the order of the loops and every separator must match the
    // peer's listing.
    std::string out;
    for (const DxfLine& e : d.m_lines)
        out += Head("LINE", e) + Num({e.m_start.x, e.m_start.y, e.m_start.z, e.m_end.x, e.m_end.y, e.m_end.z,
                                      e.m_thickness}) + "\n";
    for (const DxfPoint& e : d.m_points)
        out += Head("POINT", e) + Num({e.m_point.x, e.m_point.y, e.m_point.z}) + "\n";
    for (const DxfCircle& e : d.m_circles)
        out += Head("CIRCLE", e) + Num({e.m_point.x, e.m_point.y, e.m_point.z, e.m_radius, e.m_thickness}) + "\n";
    for (const DxfArc& e : d.m_arcs)
        out += Head("ARC", e) + Num({e.m_point.x, e.m_point.y, e.m_point.z, e.m_radius, e.m_startAngle, e.m_endAngle})
            + "\n";
    for (const DxfSolid& e : d.m_solids)
        out += Head("SOLID", e) + "\n";
    for (const DxfText& e : d.m_texts)
        out += Head("TEXT", e) + Num({e.m_start.x, e.m_start.y, e.m_start.z, e.m_height, e.m_rotation}) + " "
            + WideToUtf8(e.m_text) + "\n";
    for (const DxfPolyline& e : d.m_polylines) {
        out += Head("POLYLINE", e) + std::to_string(e.m_flags) + " " + std::to_string(e.m_mCount) + " "
            + std::to_string(e.m_nCount) + " " + std::to_string(e.m_vertexCount);
        // m_vertexCount is printed beside the vertices themselves, so a count that disagrees with
        // the list shows up as a difference.
        for (const DxfVertex& v : e.m_vertices)
            out += " " + Num({v.m_point.x, v.m_point.y, v.m_point.z});
        out += "\n";
    }
    for (const Dxf3dface& e : d.m_3dfaces)
        out += Head("3DFACE", e) + Num({e.m_start.x, e.m_start.y, e.m_start.z, e.m_end.x, e.m_end.y, e.m_end.z,
                                        e.m_third.x, e.m_third.y, e.m_third.z, e.m_fourth.x, e.m_fourth.y,
                                        e.m_fourth.z}) + "\n";
    for (const DxfInsert& e : d.m_inserts)
        out += Head("INSERT", e) + WideToUtf8(e.m_blockName) + " " + Num({e.m_point.x, e.m_point.y, e.m_point.z})
            + "\n";
    for (const auto& [kind, n] : d.m_skipped)
        out += "SKIP " + WideToUtf8(kind) + " " + std::to_string(n) + "\n";
    return out;
}

} // namespace

TEST(DxfPeer, EzdxfDrawingsReadAsEzdxfReadsThem)
{
    ScratchFolder scratch;
    const std::string script = std::string(QUELT_TEST_DATA) + "/cad/ezdxf_peer.py";
    // The system's Python, which has the ezdxf package scripts/setup installs.
    ASSERT_EQ(0, RunSh("/usr/bin/python3 \"$0\" \"$1\"", {script, scratch.Path()})) << "ezdxf not installed?";
    // Both overrides must stand before the first conversion, since GetPartsA writes the log that
    // is read back from this folder at the end.
    EnvOverride docs("QUELT_COMMON_DOCUMENTS", scratch.Path() + "/docs");
    EnvOverride tz("TZ", "UTC");
    // The C library takes a changed TZ into account only through this call. The hour in the log
    // file's name depends on it.
    tzset();
    SetLogClock([]() -> int64_t { return 1710407107; }); // 2024-03-14 09:05:07 UTC
    for (const std::string version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        Dxf doc;
        ASSERT_EQ(1, DxfIn().Read(FromSysPath(scratch.Path() + "/peer_" + version + ".dxf").c_str(), doc));
        EXPECT_EQ(ReadSysFile(scratch.Path() + "/peer_" + version + ".txt"), Listing(doc));
        const DxfBlock* mark = doc.m_blocks.FindBlock(L"Mark");
        ASSERT_NE(nullptr, mark);
        EXPECT_EQ(1u, mark->m_lines.size());
        EXPECT_EQ(1u, mark->m_circles.size());
        PartsA parts;
        // Besides the parts, each pass adds its own log line about the entities left out. Both
        // lines land in one file because the clock stands still.
        doc.GetPartsA(parts);
        // 2 LINE runs, CIRCLE, ARC, TEXT, 2 POLYLINEs, 3DFACE.
        EXPECT_EQ(8, parts.GetCount());
    }
    SetLogClock(nullptr);
    const std::string bytes = ReadSysFile(scratch.Path() + "/docs/Temp/Temp/DbgDump/WC/0314_09.txt");
    ASSERT_GT(bytes.size(), 2u);
    // The log is UTF-16, low byte first. The first two bytes are the byte order mark and are
    // skipped.
    const std::string log = WideToUtf8(Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian));
    // The line break directly after "INSERT 2" keeps this search from matching the R2000 line,
    // where a comma follows.
    EXPECT_NE(std::string::npos, log.find("\tDxf::GetPartsA: not converted: INSERT 2\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("\tDxf::GetPartsA: not converted: INSERT 2, LWPOLYLINE 2, SPLINE 1\r\n"))
        << log;
}
