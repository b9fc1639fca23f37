// The parts list the pattern converter builds patterns from.
#pragma once

#include <vector>

#include "conversion/StageSink.h"
#include "parts/PartsA.h"
#include "pattern/MaPatE.h"

// Elements moved out of a part's lists into blocks, each let go once
// read: the records made of them grow as they shrink.
template <typename T> class ElementBlocks {
public:
    static constexpr int kBlock = 4096;

    // Appends the list's elements (moved), the list let go with its room.
    template <typename List> void Take(List& list)
    {
        for (T& element : list) {
            if (m_blocks.empty() || m_blocks.back().size() == size_t(kBlock)) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(size_t(kBlock));
            }
            m_blocks.back().push_back(std::move(element));
            ++m_count;
        }
        list.RemoveAll();
        list.Items().FreeExtra();
        m_taken = true;
    }
    // Whether elements were taken (the blocks, not the part, are read).
    bool Taken() const { return m_taken; }
    int GetSize() const { return m_count; }
    const T& operator[](int k) const { return m_blocks[size_t(k / kBlock)][size_t(k % kBlock)]; }
    // Block b (elements b * kBlock on) let go; blocks may go on different
    // threads at once.
    void LetGoBlock(int b)
    {
        if (size_t(b) < m_blocks.size())
            std::vector<T>().swap(m_blocks[size_t(b)]);
    }
    void Clear() { *this = ElementBlocks(); }

private:
    std::vector<std::vector<T>> m_blocks;
    int m_count = 0;
    bool m_taken = false;
};

// How one Convert runs; no option changes the pattern.
struct ConvertOptions {
    // The parts are emptied once the steps have read them (before the joints
    // and the clean-up of the tables), for a caller that drops them after
    // Convert: the pattern then grows without them held beside it.
    bool releaseParts = false;
    // Told the end of each stage: "Move, trim, thickness",
    // "AddReferencePoints", per part "MakeVarsVerts: variables",
    // "MakeVarsVerts: vertices", "MakeFaces", "MakeEdges" and "Recalc",
    // then "MakeBoxJoints", "OrderVertices", "RenameSameNameVars",
    // "DeleteUnusedVars" and "SortVars".
    StageSink stages;
};

class PartsA_CTVK : public PartsA {
public:
    PartsA_CTVK() = default;
    PartsA_CTVK(const PartsA_CTVK&) = default;
    ~PartsA_CTVK() override = default;
    // The parts copied.
    PartsA_CTVK& operator=(const PartsA& other);
    PartsA_CTVK& operator=(const PartsA_CTVK& other) { return *this = static_cast<const PartsA&>(other); }
    const char* GetClassName() const override { return "PartsA_CTVK"; }

    // The parametric pattern of the parts: moved to the origin, extents
    // snapped, a flat model given a thickness, the fourteen reference points
    // of the box; size and joint variables, coordinate variables, vertices,
    // faces and edges of every part (a component per part when there are
    // several), joints on the box's sides, reference vertices first and the
    // variables cleaned up and sorted. Changes these parts. The steps below
    // see the options while it runs (the defaults outside it).
    virtual MaPatE Convert(const ConvertOptions& options = {});
    // Scales each axis so that the model's extent is a whole number of
    // thousandths (cut down); an axis under 1e-7, or under one thousandth,
    // stays. 1.
    virtual int TrimExtents();
    virtual int RoundExtents() { return TrimExtents(); }
    // A model flat on exactly one axis gets a depth of half its smaller
    // other size behind the first axis-facing face of the first part with
    // faces, marked by a point element. 1.
    virtual int SetThickness();
    // The fourteen corners and side centres of the box as point elements at
    // the front of the first part of type other than 1 with an extent (else
    // of a new first part "基準頂点"); the reference-vertex count 14. 1.
    virtual int AddReferencePoints(MaPatE& pattern, double W, double D, double H);
    // "$0", "A", "B", "H", the joint variables "MA1" .. "MH2" and the size
    // lines A, B and H. 1.
    virtual int MakeSizeVars(MaPatE& pattern, double W, double D, double H);
    // A variable per distinct coordinate of the part (not 0 or the box's
    // size on its axis) and a vertex per vertex of the part; map from the
    // part's vertices to the pattern's. 1.
    virtual int MakeVarsVerts(MaPatE& pattern, double W, double D, double H, const Parts1& part,
                              std::vector<int>& map, int component);
    // The part's 3D faces, then its first face list. 1.
    virtual int MakeFaces(MaPatE& pattern, const Parts1& part, const std::vector<int>& map, int component);
    // The part's edges ('l' without faces, 'a' for a pen that is not solid),
    // or its lines as 'l' edges when it has none. 1.
    virtual int MakeEdges(MaPatE& pattern, const Parts1& part, const std::vector<int>& map, int component);
    // The faces on each side of the box (-X, +X, -Y, +Y, -Z, +Z) joined to
    // the side's joint. 1.
    virtual int MakeBoxJoints(MaPatE& pattern, double W, double D, double H);

    // The factor of one axis of extent d.
    static double TrimFactor(double d);
    // The position in ascending values of the first value within 1e-7 of x;
    // with none, the nearest value (the lower on a tie); -1 for no values.
    static int FindCoordinate(const std::vector<double>& values, double x);

protected:
    // Appends host's elements behind joined (the reference points, as a
    // part of host's name, pen and type): what Parts::Append(host) gives,
    // host's lists possibly moved out.
    virtual void JoinHost(Parts1& joined, Parts1& host);

    // The part's faces (unless the face editing switches act) and edges
    // moved into the blocks MakeFaces and MakeEdges read.
    void TakeFacesAndEdges(Parts1& part);

    // The options of the Convert running on these parts.
    ConvertOptions m_options;
    // With releaseParts, the faces (3D, then the first list) and the edges of
    // the part being converted, taken out of it for MakeFaces and MakeEdges.
    ElementBlocks<Face> m_faceBlocks;
    ElementBlocks<Edge1> m_edgeBlocks;
};
