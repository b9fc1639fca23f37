// Parts lists of the converters of 3D exchange formats (PartsA_C3D) and of
// the product's formats, which carry a length unit (PartsA_C3M).
#pragma once

#include "parts/PartsA.h"
#include "platform/WinTypes.h"

class PartsA_C3D : public PartsA {
public:
    PartsA_C3D() { PartsA_C3D::RemoveAll(); }
    PartsA_C3D(const PartsA_C3D&) = default;
    ~PartsA_C3D() override = default;
    // RemoveAll, then the parts copied one by one.
    PartsA_C3D& operator=(const PartsA& other);
    PartsA_C3D& operator=(const PartsA_C3D& other) { return *this = static_cast<const PartsA&>(other); }
    const char* GetClassName() const override { return "PartsA_C3D"; }

    // Empties the list. True.
    bool RemoveAll() override;

    // The face clean-up of an imported model: unless forced, nothing (true)
    // for a model of zero width, depth or height or one with edges; false
    // for a model without 3D faces; else PartsA_JoinFaces, PartsA_MakeEdges
    // 'w' and PartsA_ClearFaceAttr, true.
    virtual bool CleanFaces(bool force);
    // For a model without lines and edges: one line per side of each 3D face
    // (a side of two faces gives two lines). 1.
    virtual int MakeOutlineLines();
};

class PartsA_C3M : public PartsA_C3D {
public:
    static constexpr WORD kNoUnit = 0x7FFF;

    PartsA_C3M() { PartsA_C3M::RemoveAll(); }
    PartsA_C3M(const PartsA_C3M&) = default;
    ~PartsA_C3M() override { PartsA_C3M::RemoveAll(); }
    // RemoveAll and the parts copied; the unit becomes kNoUnit, the other's
    // is not taken (callers set it again).
    PartsA_C3M& operator=(const PartsA_C3M& other);
    const char* GetClassName() const override { return "PartsA_C3M"; }

    // The list emptied and the unit kNoUnit. True.
    bool RemoveAll() override;

    WORD GetUnit() const { return Unit; }
    void SetUnit(WORD unit) { Unit = unit; }

private:
    // A length unit code of the model; kNoUnit for none.
    WORD Unit = kNoUnit;
};
