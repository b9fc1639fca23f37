/*
 * Sets and compares the four values; Reset goes through SetAll and that through Set, so overriding
 * Set affects all three.
 */
#include "draw2d/Color4M.h"

bool Color4M::IsSame(const Color4M& other) const
{
    return Get1() == other.Get1() && Get2() == other.Get2() && Get3() == other.Get3() && Get4() == other.Get4();
}

bool Color4M::Reset()
{
    return SetAll(-1);
}

bool Color4M::Set(int, int c1, int c2, int c3, int c4)
{
    m_c[0] = c1;
    m_c[1] = c2;
    m_c[2] = c3;
    m_c[3] = c4;
    return true;
}

bool Color4M::SetAll(int c)
{
    return Set(0, c, c, c, c);
}
