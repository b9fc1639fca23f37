// A colour and its three shades, each a COLORREF; -1 while unset.
#pragma once

class Color4M {
public:
    Color4M() = default;
    Color4M(int c1, int c2, int c3, int c4) : m_c{c1, c2, c3, c4} {}
    virtual ~Color4M() = default;
    Color4M(const Color4M&) = default;
    Color4M& operator=(const Color4M&) = default;

    // All four equal, through the getters of both.
    virtual bool IsSame(const Color4M& other) const;
    virtual bool IsDifferent(const Color4M& other) const { return !IsSame(other); }
    // All four -1; true.
    virtual bool Reset();
    // The first argument is not used; true.
    virtual bool Set(int unused, int c1, int c2, int c3, int c4);
    virtual bool SetAll(int c);
    virtual int Get1() const { return m_c[0]; }
    virtual int Get2() const { return m_c[1]; }
    virtual int Get3() const { return m_c[2]; }
    virtual int Get4() const { return m_c[3]; }

private:
    int m_c[4] = {-1, -1, -1, -1};
};
