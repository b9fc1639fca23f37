// Patterns for the check tests: a closed box, faces and edges added by value,
// and random patterns with repeated edges, open borders and bad corners.
#pragma once

#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "pattern/MaPatE.h"
#include "tests/pattern/EditPattern.h"

inline int AddCheckFace(MaPat& p, std::initializer_list<int> corners)
{
    CDWordArray list;
    for (int c : corners)
        list.Add(DWORD(c));
    auto f = std::make_unique<MaFace>();
    f->SetNo(p.GetFaceCount() + 1);
    f->SetVertices(list);
    f->MakeText();
    p.AppendFace(std::move(f));
    return p.GetFaceCount() - 1;
}

inline int AddCheckEdge(MaPat& p, int a, int b, char kind = 'N', int comp = 0)
{
    auto e = std::make_unique<MaEdge>();
    e->SetNo(p.GetEdgeCount() + 1);
    e->SetStart(a);
    e->SetEnd(b);
    e->SetDispChar(kind);
    e->SetComp(comp);
    e->MakeText();
    p.AppendEdge(std::move(e));
    return p.GetEdgeCount() - 1;
}

// Four reference vertices, then the unit box's corners 4..11 with six
// outward faces and twelve edges.
inline void MakeCheckBox(MaPat& p)
{
    for (int i = 0; i < 4; ++i)
        AddTestVert(p, P3(10 + i, 10, 10), -1, -1, -1);
    p.SetRefVertexCount(4);
    const P3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const P3& c : corners)
        AddTestVert(p, c, -1, -1, -1);
    const int r = 4;
    for (auto f : {std::initializer_list<int>{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6},
                   {3, 0, 4, 7}}) {
        CDWordArray list;
        for (int c : f)
            list.Add(DWORD(c + r));
        auto face = std::make_unique<MaFace>();
        face->SetNo(p.GetFaceCount() + 1);
        face->SetVertices(list);
        face->MakeText();
        p.AppendFace(std::move(face));
    }
    const int edges[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
        AddCheckEdge(p, e[0] + r, e[1] + r);
}

// Vertices on a small grid (so places repeat), faces of 0 to 5 corners
// (some closed, some naming no vertex), edges with repeats, loops and the
// three kinds N, l and a in two components.
inline void MakeRandomCheckPattern(MaPat& p, unsigned seed, int vertices, int faces, int edges)
{
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < vertices; ++i) {
        AddTestVert(p, P3(pick(3), pick(3), pick(2)), -1, -1, -1);
        p.GetVert(i)->SetComp(pick(2));
    }
    p.SetRefVertexCount(SHORT(std::min(vertices, 2)));
    for (int i = 0; i < faces; ++i) {
        CDWordArray list;
        const int n = pick(6);
        for (int k = 0; k < n; ++k)
            list.Add(DWORD(pick(12) == 0 ? vertices + pick(3) - 1 - (pick(2) ? vertices + 1 : 0) : pick(vertices)));
        if (n > 2 && pick(3) == 0)
            list.Add(list[0]);
        auto f = std::make_unique<MaFace>();
        f->SetNo(i + 1);
        f->SetVertices(list);
        f->MakeText();
        p.AppendFace(std::move(f));
    }
    const char kinds[] = {'N', 'N', 'l', 'a'};
    for (int i = 0; i < edges; ++i)
        AddCheckEdge(p, pick(vertices), pick(vertices), kinds[pick(4)], pick(2));
}

// The text of every part of a display list.
inline std::wstring LayerText(PartsA* layer)
{
    std::wstring text;
    for (int i = 0; i < layer->GetSize(); ++i)
        layer->GetAt(i).AppendText(text);
    return text;
}
