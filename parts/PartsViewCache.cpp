// The view-coordinate and screen caches of a part, brought up to date lazily
// and incrementally.
#include <algorithm>

#include "parts/Parts.h"
#include "system/LogMessage.h"

namespace {

constexpr int kViewCacheLogged = 1;
constexpr int kScreenCacheLogged = 2;

} // namespace

bool Parts::UpdateViewCache(const EyeM& eye)
{
    const int n = m_vertices.GetSize();
    int first = 0;
    if (eye.IsEqual(m_viewEye)) {
        if (m_viewCache.GetSize() == n)
            return true;
        first = std::min(m_viewCache.GetSize(), n);
    }
    m_viewCache.SetSize(n, 20);
    // Point by point: no n x 4 matrix, so no size at which the cache silently stays empty.
    P3* view = m_viewCache.GetData();
    const P3* vertices = m_vertices.GetData();
    for (int i = first; i < n; ++i)
        view[i] = eye.ProjectRow(vertices[i]);
    m_viewEye = eye;
    return true;
}

bool Parts::UpdateScreenCache(const Map2D& map)
{
    const int n = m_viewCache.GetSize();
    int first = 0;
    if (map.IsEqual(m_screenMap)) {
        if (m_screenCache.GetSize() == n)
            return true;
        first = std::min(m_screenCache.GetSize(), n);
    }
    m_screenCache.SetSize(n, 20);
    Pi2* screen = m_screenCache.GetData();
    const P3* view = m_viewCache.GetData();
    // ToDevice pins each coordinate to the 32-bit range and a NaN to 0.
    for (int i = first; i < n; ++i) {
        const POINT p = map.ToDevice(view[i].x, view[i].z);
        screen[i] = Pi2(p.x, p.y);
    }
    m_screenMap = map;
    return true;
}

bool Parts::EnsureViewCache()
{
    if (m_viewCache.GetSize() != m_vertices.GetSize())
        UpdateViewCache(EyeM::EyeM_Copy(m_viewEye));
    return CacheCountMatches(m_viewCache.GetSize(), m_vertices.GetSize(), kViewCacheLogged,
                             L"Parts ２次元の生成不正");
}

bool Parts::EnsureScreenCache()
{
    if (m_screenCache.GetSize() != m_viewCache.GetSize())
        UpdateScreenCache(Map2D(m_screenMap));
    return CacheCountMatches(m_screenCache.GetSize(), m_viewCache.GetSize(), kScreenCacheLogged,
                             L"Parts ２次元表示座標の生成不正");
}

bool Parts::CacheCountMatches(int have, int want, int which, const wchar_t* text)
{
    if (have == want)
        return true;
    // Painting would repeat a box on every repaint; the log takes it once per part.
    if (!(m_cacheLogged & which)) {
        m_cacheLogged |= which;
        LogMessage(text);
    }
    return false;
}
