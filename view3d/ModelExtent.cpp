#include "view3d/ModelExtent.h"

#include "parts/PartsA.h"

const Box3& ModelExtent::Of(const PartsA& model, unsigned generation)
{
    // The walk over every vertex is the same box for a model unchanged.
    if (!m_known || m_generation != generation) {
        m_box = model.GetExtent();
        m_generation = generation;
        m_known = true;
    }
    return m_box;
}
