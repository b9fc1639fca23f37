// The element-wise append of one part to another done the straightforward
// way: every position by the plain vertex scan (P3A::SearchByScan), every
// edge's face links by the plain two-round face scan, elements written to
// the lists directly. Quadratic; the yardstick of tests and benchmarks only.
#pragma once

#include <string>

#include "parts/Parts.h"
#include "system/Profile.h"

// Rebuilds the elements of another part inside the target: a source vertex index is turned into
// its point, Vertex finds or adds that point in the target, and the element is stored with the
// index found there. Append takes the kinds in a fixed order, with faces before edges, because
// AppendEdge looks for neighbouring faces among those the target already holds. The target is kept
// by reference and must outlive the appender.
class PlainAppender {
public:
    explicit PlainAppender(Parts& target) : a(target) {}

    void Append(const Parts& b)
    {
        // With no vertices and display mode 0 there is nothing to merge with, so the source is
        // taken whole and no index needs remapping. A target with another display mode takes the
        // element-wise way even when it has no vertices.
        if (a.m_vertices.GetSize() == 0 && a.m_displayMode == 0) {
            a.Copy(b);
            return;
        }
        bool any = false;
        for (const Text& t : b.Texts0())
            any = a.Texts0().Add(MakeText(b.GetVertex(t.m_vertex), t.m_text)) >= 0;
        for (const Line1& l : b.m_lines) {
            Line1 line;
            line.m_vertex1 = Vertex(b.GetVertex(l.m_vertex1), 1);
            line.m_vertex2 = Vertex(b.GetVertex(l.m_vertex2), 1);
            any = a.m_lines.Add(line) >= 0;
        }
        for (const Circle& c : b.Circles()) {
            Circle arc = c;
            arc.m_start = Vertex(b.GetVertex(c.m_start), 1);
            arc.m_end = Vertex(b.GetVertex(c.m_end), 1);
            // The centre passes flag 0 where the end points pass 1. A centre that falls on a
            // vertex already present leaves that vertex's flag as it was.
            arc.m_center = Vertex(b.GetVertex(c.m_center), 0);
            any = a.Circles().Add(arc) >= 0;
        }
        any |= AppendFaces(a.Faces0(), b, b.Faces0());
        any |= AppendFaces(a.Faces1(), b, b.Faces1());
        any |= AppendFaces(a.m_faces, b, b.m_faces);
        for (const Edge1& e : b.m_edges)
            any = AppendEdge(b.GetVertex(e.m_vertex1), b.GetVertex(e.m_vertex2), e.m_kind);
        for (const Point& p : b.m_points)
            any = a.m_points.Add(MakePoint(b.GetVertex(p.m_vertex), 0)) >= 0;
        for (const Text& t : b.Texts())
            any = a.Texts().Add(MakeText(b.GetVertex(t.m_vertex), t.m_text)) >= 0;
        for (const TextH& t : b.TextsH())
            any = a.TextsH().Add(MakeTextHV(b, t, L"横書フェイス名", L"ＭＳ ゴシック")) >= 0;
        for (const TextV& t : b.TextsV()) {
            TextV v;
            static_cast<TextH&>(v) = MakeTextHV(b, t, L"縦書フェイス名", L"@ＭＳ 明朝");
            any = a.TextsV().Add(v) >= 0;
        }
        for (const Point& p : b.Points2())
            any = a.Points2().Add(MakePoint(b.GetVertex(p.m_vertex), p.m_value)) >= 0;
        if (any)
            a.DeleteDisplayCopy();
    }

private:
    int Vertex(const P3& p, DWORD flag)
    {
        int v = P3A::SearchByScan(a.m_vertices, p);
        // A point already present gives its old index and ignores the flag. Only an added point
        // writes its flag, at the same index, so that m_vertexFlags stays parallel to m_vertices.
        if (v < 0) {
            v = a.m_vertices.Add(p);
            a.m_vertexFlags.SetAtGrow(v, flag);
        }
        return v;
    }

    Text MakeText(const P3& anchor, const std::wstring& text)
    {
        Text t;
        t.m_vertex = Vertex(anchor, 1);
        t.m_text = text;
        return t;
    }

    Point MakePoint(const P3& p, int attr)
    {
        Point point;
        point.m_vertex = Vertex(p, 1);
        point.m_value = attr;
        return point;
    }

    TextH MakeTextHV(const Parts& b, const TextH& t, const wchar_t* key, const wchar_t* defaultFace)
    {
        std::wstring face = t.m_faceName;
        if (face.empty())
            face = GetProductString(L"Parts", key, defaultFace).Std();
        return TextH::TextH_Set(Vertex(b.GetVertex(t.m_vertex), 1), t.m_text, t.m_width, t.m_height, t.m_angle,
                                t.m_charAngle, face, t.m_scaled);
    }

    bool AppendFaces(FaceA& to, const Parts& b, const FaceA& from)
    {
        for (const Face& f : from) {
            Face face;
            face.m_attr = f.m_attr;
            for (int v : f.m_vertices) {
                face.m_vertices.Add(Vertex(b.GetVertex(v), 1));
                // One edge slot per corner, -1 for none, since edge numbers of the source mean
                // nothing in the target.
                face.m_edges.Add(-1);
            }
            to.Add(face);
        }
        return from.GetSize() > 0;
    }

    bool AppendEdge(const P3& start, const P3& end, int kind)
    {
        // Taken before the two Vertex calls, since these may add points. With 4 vertices before,
        // an added end gets index 4, fails the test against 4 and skips the scan: no face can have
        // a side at a vertex that has just been created.
        const int before = a.m_vertices.GetSize();
        Edge1 e;
        e.m_vertex1 = Vertex(start, 1);
        e.m_vertex2 = Vertex(end, 1);
        e.m_kind = kind;
        if (e.m_vertex1 < before && e.m_vertex2 < before)
            a.m_faces.FindFacesOfSideByScan(e.m_vertex1, e.m_vertex2, e.m_face1, e.m_face2);
        return a.m_edges.Add(e) >= 0;
    }

    Parts& a;
};
