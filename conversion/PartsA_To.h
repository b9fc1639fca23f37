// The parts list the converters draw and dump from.
#pragma once

#include "parts/PartsA.h"

class PartsA_To : public PartsA {
public:
    PartsA_To() = default;
    PartsA_To(const PartsA_To&) = default;
    PartsA_To& operator=(const PartsA_To&) = default;
    ~PartsA_To() override = default;
    const char* GetClassName() const override { return "PartsA_To"; }
};
