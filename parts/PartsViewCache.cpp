// The view-coordinate and screen caches of a part, brought up to date lazily
// and incrementally.
#include <algorithm>
#include <utility>

#include "parts/Parts.h"
#include "system/LogMessage.h"

namespace {

constexpr int kViewCacheLogged = 1;
constexpr int kScreenCacheLogged = 2;

// Sizes the cache to n and makes entries from the first one to remake on:
// all of them for another eye or mapping, else only those it lacks. A new
// cache takes room for its n entries alone (a part of one face has three);
// a growing one at least doubles.
template <typename Cache, typename Make> void RefreshCache(Cache& cache, bool sameSource, int n, Make make)
{
    const int first = sameSource ? std::min(cache.GetSize(), n) : 0;
    cache.SetSize(n, std::max(n, 1));
    auto* out = cache.GetData();
    for (int i = first; i < n; ++i)
        out[i] = make(i);
}

} // namespace

bool Parts::UpdateViewCache(const EyeM& eye)
{
    PartsViewState& view = View();
    const bool same = eye.IsEqual(view.eye);
    const P3* vertices = std::as_const(m_vertices).GetData();
    // Point by point: no n x 4 matrix, so no size at which the cache silently stays empty.
    RefreshCache(view.viewCache, same, m_vertices.GetSize(), [&](int i) { return eye.ProjectRow(vertices[i]); });
    if (!same)
        view.eye = eye;
    return true;
}

bool Parts::UpdateScreenCache(const Map2D& map)
{
    PartsViewState& state = View();
    const bool same = map.IsEqual(state.screenMap);
    const P3* view = std::as_const(state.viewCache).GetData();
    // ToDevice pins each coordinate to the 32-bit range and a NaN to 0.
    RefreshCache(state.screenCache, same, state.viewCache.GetSize(), [&](int i) {
        const POINT p = map.ToDevice(view[i].x, view[i].z);
        return Pi2(p.x, p.y);
    });
    if (!same)
        state.screenMap = map;
    return true;
}

bool Parts::EnsureViewCache()
{
    const Parts& self = *this;
    if (self.ViewCache().GetSize() != m_vertices.GetSize())
        UpdateViewCache(EyeM::EyeM_Copy(self.ViewEye()));
    return CacheCountMatches(self.ViewCache().GetSize(), m_vertices.GetSize(), kViewCacheLogged,
                             L"Parts ２次元の生成不正");
}

bool Parts::EnsureScreenCache()
{
    const Parts& self = *this;
    if (self.ScreenCache().GetSize() != self.ViewCache().GetSize())
        UpdateScreenCache(Map2D(self.ScreenMap()));
    return CacheCountMatches(self.ScreenCache().GetSize(), self.ViewCache().GetSize(), kScreenCacheLogged,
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
