#include "parts/FaceDepthSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Counts of marked positions, by prefix.
class Fenwick {
public:
    explicit Fenwick(int n) : m_tree(size_t(n) + 1, 0) {}
    void Add(int i)
    {
        for (++i; i < int(m_tree.size()); i += i & -i)
            ++m_tree[size_t(i)];
    }
    // Marked positions below i.
    int Below(int i) const
    {
        int s = 0;
        for (; i > 0; i -= i & -i)
            s += m_tree[size_t(i)];
        return s;
    }

private:
    std::vector<int> m_tree;
};

// A sequence with append and rotation in O(log n): an implicit treap.
class RotatingQueue {
public:
    explicit RotatingQueue(size_t capacity) { m_nodes.reserve(capacity); }

    void Append(int value)
    {
        m_nodes.push_back({value, NextPriority(), -1, -1, 1});
        m_root = Merge(m_root, int(m_nodes.size()) - 1);
    }
    // The first r elements move to the end.
    void RotateLeft(int r)
    {
        const int n = Size(m_root);
        if (n == 0 || (r %= n) == 0)
            return;
        int a, b;
        Split(m_root, r, a, b);
        m_root = Merge(b, a);
    }
    void AppendTo(std::vector<int>& out) const { Walk(m_root, out); }

private:
    struct Node {
        int value;
        uint32_t priority;
        int left, right, size;
    };

    uint32_t NextPriority()
    {
        // xorshift: priorities only need to look random.
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        return m_seed;
    }
    int Size(int t) const { return t < 0 ? 0 : m_nodes[size_t(t)].size; }
    void Update(int t)
    {
        Node& n = m_nodes[size_t(t)];
        n.size = 1 + Size(n.left) + Size(n.right);
    }
    int Merge(int a, int b)
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (m_nodes[size_t(a)].priority > m_nodes[size_t(b)].priority) {
            m_nodes[size_t(a)].right = Merge(m_nodes[size_t(a)].right, b);
            Update(a);
            return a;
        }
        m_nodes[size_t(b)].left = Merge(a, m_nodes[size_t(b)].left);
        Update(b);
        return b;
    }
    // a receives the first k elements of t, b the rest.
    void Split(int t, int k, int& a, int& b)
    {
        if (t < 0) {
            a = b = -1;
            return;
        }
        Node& n = m_nodes[size_t(t)];
        if (Size(n.left) < k) {
            int r1, r2;
            Split(n.right, k - Size(n.left) - 1, r1, r2);
            m_nodes[size_t(t)].right = r1;
            Update(t);
            a = t;
            b = r2;
        } else {
            int l1, l2;
            Split(n.left, k, l1, l2);
            m_nodes[size_t(t)].left = l2;
            Update(t);
            a = l1;
            b = t;
        }
    }
    void Walk(int t, std::vector<int>& out) const
    {
        // Iterative in-order walk: the tree may be deep on bad luck.
        std::vector<int> stack;
        while (t >= 0 || !stack.empty()) {
            while (t >= 0) {
                stack.push_back(t);
                t = m_nodes[size_t(t)].left;
            }
            t = stack.back();
            stack.pop_back();
            out.push_back(m_nodes[size_t(t)].value);
            t = m_nodes[size_t(t)].right;
        }
    }

    std::vector<Node> m_nodes;
    int m_root = -1;
    uint32_t m_seed = 2463534242u;
};

} // namespace

std::vector<int> SortFaceKeys(const std::vector<double>& keys)
{
    const int n = int(keys.size());
    std::vector<int> order(static_cast<size_t>(n));
    // NaN keys stay where they are; the others are sorted among the rest
    // of the places, which is what the exchange sort does with them.
    std::vector<int> places;
    places.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (std::isnan(keys[size_t(i)]))
            order[size_t(i)] = i;
        else
            places.push_back(i);
    }
    const int m = int(places.size());
    // Ranks into places, grouped by key (ascending), list order inside.
    std::vector<int> ranks(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r)
        ranks[size_t(r)] = r;
    std::stable_sort(ranks.begin(), ranks.end(), [&](int a, int b) {
        return keys[size_t(places[size_t(a)])] < keys[size_t(places[size_t(b)])];
    });

    // The exchange sort puts each group of equal keys together in an order
    // found by walking its members with a queue: append a member, then
    // rotate by the number of smaller keys up to the next member (or the end).
    Fenwick smaller(m);
    std::vector<int> sorted;
    sorted.reserve(size_t(m));
    for (int g = 0; g < m;) {
        int end = g + 1;
        const double key = keys[size_t(places[size_t(ranks[size_t(g)])])];
        while (end < m && keys[size_t(places[size_t(ranks[size_t(end)])])] == key)
            ++end;
        RotatingQueue queue(size_t(end - g));
        for (int k = g; k < end; ++k) {
            const int at = ranks[size_t(k)];
            const int next = k + 1 < end ? ranks[size_t(k + 1)] : m;
            queue.Append(at);
            queue.RotateLeft(smaller.Below(next) - smaller.Below(at + 1));
        }
        queue.AppendTo(sorted);
        for (int k = g; k < end; ++k)
            smaller.Add(ranks[size_t(k)]);
        g = end;
    }
    for (int r = 0; r < m; ++r)
        order[size_t(places[size_t(r)])] = places[size_t(sorted[size_t(r)])];
    return order;
}
