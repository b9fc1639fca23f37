#include "conversion/PartsA_C3D.h"

PartsA_C3D& PartsA_C3D::operator=(const PartsA& other)
{
    if (&other == this)
        return *this;
    RemoveAll();
    PartsA::operator=(other);
    return *this;
}

bool PartsA_C3D::RemoveAll()
{
    return PartsA::RemoveAll();
}

PartsA_C3M& PartsA_C3M::operator=(const PartsA_C3M& other)
{
    if (&other == this)
        return *this;
    PartsA_C3D::operator=(other);
    Unit = kNoUnit;
    return *this;
}

bool PartsA_C3M::RemoveAll()
{
    PartsA_C3D::RemoveAll();
    Unit = kNoUnit;
    return true;
}
