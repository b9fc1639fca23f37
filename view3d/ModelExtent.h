// The extent of a view's model, kept from one frame to the next: computed
// again only when the model's generation (a number its owner raises on every
// change) differs from the last one asked for.
#pragma once

#include "system/P3.h"

class PartsA;

class ModelExtent {
public:
    // The model's extent (PartsA::GetExtent) as of this generation: the box
    // computed at the first call with it. Any change of the model before
    // the next call must come with a new generation.
    const Box3& Of(const PartsA& model, unsigned generation);

private:
    Box3 m_box{};
    unsigned m_generation = 0;
    bool m_known = false;
};
