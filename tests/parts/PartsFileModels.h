// Models of the parts text and archive tests, and the fixed origin (build
// stamp and program path) of the text fixtures in tests/data/efw.
#pragma once

#include <string>

#include "parts/PartsA.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

// The build stamp and program path the fixtures' list headers name.
inline const wchar_t* const kFixtureStamp = L"Mon Sep 25 14:34:24 2023";
inline const wchar_t* const kFixtureProgram = L"\\opt\\quelt\\bin\\quelt";

inline Line1 LineOf(int a, int b)
{
    Line1 line;
    line.m_vertex1 = a;
    line.m_vertex2 = b;
    return line;
}

inline Text TextOf(int vertex, const wchar_t* text)
{
    Text t;
    t.m_vertex = vertex;
    t.m_text = text;
    return t;
}

// A part that fills every list: vertices with flags, a text 0, a line, a
// circle, a face in each face list with edge groups, two edges, a point, a
// text with a tab, a quote, a comma and a backslash, a horizontal text with
// outline and a second point; eye '3', display mode 1, levels 2.
inline Parts1 RichPart(const wchar_t* name)
{
    Parts1 p;
    p.SetName(name);
    p.SetPenColor(255);
    p.SetPenStyle(2);
    p.Pen().SetWidth(0.25);
    p.Pen().SetUnitWidth(2);
    p.Pen().SetUnitLength(0.5);
    p.Brush().SetStyle(2);
    p.Brush().SetColor(0x00FF00);
    p.Brush().SetHatch(3);
    p.Hatch().SetWidth(0.1);
    p.Hatch().SetAngle(45);
    p.Hatch().SetInterval(-1.5);

    for (const P3& v : {P3(0, 0, 0), P3(10, 0, 0), P3(10, 5.5, 0), P3(0, 5.5, -0.125), P3(0.1, -0.0, 1e20),
                        P3(123456789012345678.0, 2.5, 100)})
        p.m_vertices.Add(v);
    for (DWORD flag : {1, 1, 1, 1, 0, 0})
        p.m_vertexFlags.Add(flag);
    p.ViewEye().m_kind = '3';
    p.ViewEye().m_pos = P3(1, -2, 0.5);
    p.m_displayMode = 1;
    p.m_levels = 2;

    p.Texts0().Add(TextOf(0, L"t0"));
    p.m_lines.Add(LineOf(0, 1));
    Circle circle;
    circle.m_center = 2;
    circle.m_radius = 1.5;
    circle.m_start = circle.m_end = 3;
    p.Circles().Add(circle);

    p.Faces0().Add(Face::Face_Tri(0, 1, 2));
    Face quad = Face::Face_Quad(0, 1, 2, 3);
    for (int i = 0; i < 4; ++i)
        quad.m_edges[i] = i;
    quad.m_attr = 0;
    quad.m_extra = 5;
    p.Faces1().Add(quad);
    Face tri = Face::Face_Tri(0, 2, 3);
    for (int i = 0; i < 3; ++i)
        tri.m_edges[i] = i + 1;
    p.m_faces.Add(tri);

    Edge1 crease;
    crease.m_vertex1 = 0;
    crease.m_vertex2 = 1;
    crease.m_kind = 'N';
    crease.m_face1 = 0;
    p.m_edges.Add(crease);
    Edge1 plain;
    plain.m_vertex1 = 1;
    plain.m_vertex2 = 2;
    p.m_edges.Add(plain);

    Point point;
    point.m_vertex = 4;
    p.m_points.Add(point);
    p.Texts().Add(TextOf(1, L"a\tb\"c,d\\e"));
    TextH h = TextH::TextH_Set(0, L"外形", 3, 2.5, 30, 0, L"ＭＳ ゴシック", 1);
    for (const P2& q : {P2(0, 0), P2(10, 0), P2(10, 2.5)})
        h.m_frame.Add(q);
    p.TextsH().Add(h);
    CUIntArray meeting;
    meeting.Add(0);
    meeting.Add(1);
    p.Points2().Add(Point::Point_Set(1, 1, meeting));
    return p;
}

// A list of the parts given, auto-grow on.
inline PartsA ListOf(std::initializer_list<Parts1> parts)
{
    PartsA list;
    for (const Parts1& p : parts)
        list.Add(p);
    return list;
}

// The bytes an archive operation stores into a memory file named path.
template <typename Fn> std::string StoredBytes(Fn store, const wchar_t* path = L"parts.bin")
{
    CMemFile file;
    file.SetFilePath(path);
    CArchive ar(&file, CArchive::store);
    store(ar);
    ar.Close();
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// Runs load on a loading archive over the bytes in a memory file named path.
template <typename Fn> void LoadBytes(const std::string& bytes, Fn load, const wchar_t* path = L"parts.bin")
{
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    file.SetFilePath(path);
    CArchive ar(&file, CArchive::load);
    load(ar);
}
