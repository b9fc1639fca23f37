// The parts list the pattern converter builds patterns from.
#pragma once

#include "parts/PartsA.h"

class PartsA_CTVK : public PartsA {
public:
    PartsA_CTVK() = default;
    PartsA_CTVK(const PartsA_CTVK&) = default;
    ~PartsA_CTVK() override = default;
    // The parts copied.
    PartsA_CTVK& operator=(const PartsA& other);
    PartsA_CTVK& operator=(const PartsA_CTVK& other) { return *this = static_cast<const PartsA&>(other); }
    const char* GetClassName() const override { return "PartsA_CTVK"; }

    // Scales each axis so that the model's extent is a whole number of
    // thousandths (cut down); an axis under 1e-7, or under one thousandth,
    // stays. 1.
    virtual int TrimExtents();
    // The factor of one axis of extent d.
    static double TrimFactor(double d);
};
