// The parts list the pattern converter builds patterns from.
#pragma once

#include <vector>

#include "parts/PartsA.h"
#include "pattern/MaPatE.h"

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
    // variables cleaned up and sorted. Changes these parts.
    virtual MaPatE Convert();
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
    // Switches the converter and the merge to their straightforward
    // (quadratic) searches, which give the same output (comparisons only).
    static void SetStraightforward(bool on);
    static bool IsStraightforward();
    // Builds the fast form's vertex, face and edge records and the faces'
    // normals for the box joints on several threads, or on one (the
    // default); the records come in the same order either way.
    static void SetParallelRecords(bool on);
    // Receives the seconds of each stage of Convert when it ends, in the
    // order the stages first ran (a stage run per part is summed); null
    // for none.
    using StageClock = void (*)(const char* stage, double seconds);
    static void SetStageClock(StageClock clock);
};
