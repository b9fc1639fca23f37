/*
 * Computes the placing order of a pass-by-pass scan without repeating the scans. BuildWaiters
 * turns the references round, so that placing an entry can count down those waiting for it.
 * Scheduler keeps the entries whose references are all placed in a queue, smallest (pass, index)
 * first, and works out for each the pass in which the scan would have reached it. When the queue
 * runs dry, the fallback rule either places more entries or ends the run.
 */
#include "blocklayout/PassOrder.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

namespace {

bool InRange(int i, int n) { return i >= 0 && i < n; }

// Who waits for whom, as compact adjacency lists (an entry that refers to
// the same index twice waits on two edges).
struct Waiters {
    std::vector<int> start;   // n + 1 offsets into list
    std::vector<int> list;    // waiting entries
    std::vector<int> pending; // unresolved references per entry
};

// Counts the waiters per index, sums the counts to offsets, then fills the list. Example: with
// entry 0 referring to 1, entry 1 to nothing and entry 2 to 1 twice, start is 0, 0, 3, 3, list is
// 0, 2, 2 and pending is 1, 0, 2.
Waiters BuildWaiters(const std::vector<PassNode>& nodes)
{
    const int n = static_cast<int>(nodes.size());
    Waiters w;
    w.start.assign(size_t(n) + 1, 0);
    w.pending.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        for (int r : nodes[size_t(i)].refs)
            if (InRange(r, n)) {
                ++w.start[size_t(r) + 1];
                ++w.pending[size_t(i)];
            }
    for (int i = 0; i < n; ++i)
        w.start[size_t(i) + 1] += w.start[size_t(i)];
    w.list.resize(size_t(w.start[size_t(n)]));
    // A moving copy of the offsets, since start itself must still mark each group's bounds
    // afterwards.
    std::vector<int> fill(w.start.begin(), w.start.end() - 1);
    for (int i = 0; i < n; ++i)
        for (int r : nodes[size_t(i)].refs)
            if (InRange(r, n))
                w.list[size_t(fill[size_t(r)]++)] = i;
    return w;
}

class Scheduler {
public:
    // Nodes and rules are kept by reference and must outlive the scheduler. The size is declared
    // before the vectors that are sized from it.
    Scheduler(const std::vector<PassNode>& nodes, const PassRules& rules)
        : m_nodes(nodes), m_rules(rules), m_n(static_cast<int>(nodes.size())), m_w(BuildWaiters(nodes)),
          m_earliest(size_t(m_n), 1), m_placed(size_t(m_n), 0)
    {
    }

    std::vector<int> Run()
    {
        for (int i = 0; i < m_n; ++i)
            if (m_nodes[size_t(i)].eligible && m_w.pending[size_t(i)] == 0)
                m_ready.push({1, i});
        while (static_cast<int>(m_order.size()) < m_n) {
            if (m_ready.empty()) {
                if (!Fallback())
                    break;
                continue;
            }
            const auto [pass, i] = m_ready.top();
            // The top has the smallest pass in the queue, so once it is past the limit the others
            // are too.
            if (!WithinLimit(pass))
                break;
            m_ready.pop();
            Place(i, pass, false);
        }
        // The order is moved out, so Run serves once per scheduler.
        return std::move(m_order);
    }

private:
    using Key = std::pair<int64_t, int>; // (pass, index)

    bool WithinLimit(int64_t pass) const { return m_rules.maxPasses < 0 || pass <= m_rules.maxPasses; }

    // A part placed in a normal pass frees the later indices of the same
    // pass; a relaxed pass ends with its one part, so its waiters go next.
    void Place(int i, int64_t pass, bool relaxed)
    {
        m_placed[size_t(i)] = 1;
        m_order.push_back(i);
        m_lastPass = pass;
        for (int k = m_w.start[size_t(i)]; k < m_w.start[size_t(i) + 1]; ++k) {
            const int waiter = m_w.list[size_t(k)];
            // A relaxed pass can place an entry that still has open references; when these are
            // placed later, it must not be queued again.
            if (m_placed[size_t(waiter)])
                continue;
            // The scan has already gone by a waiter with a lower index. In the example above,
            // placing 1 in pass 1 gives 2 the same pass and 0 pass 2, so the order is 1, 2, 0.
            const int64_t from = pass + ((relaxed || i >= waiter) ? 1 : 0);
            m_earliest[size_t(waiter)] = std::max(m_earliest[size_t(waiter)], from);
            if (--m_w.pending[size_t(waiter)] == 0 && m_nodes[size_t(waiter)].eligible)
                m_ready.push({m_earliest[size_t(waiter)], waiter});
        }
    }

    // The pass after the last one placed nothing. False when the run ends.
    bool Fallback()
    {
        // If pass 3 was the last to place something, pass 4 is the empty one and a relaxed
        // placement counts as pass 5, its waiters following from pass 6.
        const int64_t emptyPass = m_lastPass + 1;
        if (m_rules.fallback == PassRules::Fallback::None)
            return false;
        if (m_rules.fallback == PassRules::Fallback::PlaceAllRemaining) {
            if (!WithinLimit(emptyPass))
                return false;
            for (int i = 0; i < m_n; ++i)
                if (!m_placed[size_t(i)]) {
                    m_placed[size_t(i)] = 1;
                    m_order.push_back(i);
                }
            return false;
        }
        // Placed entries stay placed, so the search goes on from where it last stopped.
        while (m_firstOpen < m_n && (m_placed[size_t(m_firstOpen)] || !m_nodes[size_t(m_firstOpen)].eligible))
            ++m_firstOpen;
        const int64_t relaxedPass = emptyPass + 1;
        if (m_firstOpen >= m_n || !WithinLimit(relaxedPass))
            return false;
        Place(m_firstOpen, relaxedPass, true);
        return true;
    }

    const std::vector<PassNode>& m_nodes;
    const PassRules& m_rules;
    const int m_n;
    Waiters m_w;
    std::vector<int64_t> m_earliest;
    std::vector<uint8_t> m_placed;
    std::priority_queue<Key, std::vector<Key>, std::greater<Key>> m_ready;
    std::vector<int> m_order;
    int64_t m_lastPass = 0;
    int m_firstOpen = 0;
};

} // namespace

std::vector<int> PassOrder(const std::vector<PassNode>& nodes, const PassRules& rules)
{
    return Scheduler(nodes, rules).Run();
}
