// A loop over a few large items (the parts of a model, the sets of a mesh)
// shared out to the threads.
#pragma once

// Calls body(i) for each i in [0, n), on a team of threads (static
// schedule). A single item runs on the calling thread outside any parallel
// region: its own parallel loops then get the whole team, and its progress
// draws may let the window's events run. body must not throw when n > 1.
template <typename Body> void ForEachOnTeam(int n, Body&& body)
{
    if (n == 1) {
        body(0);
        return;
    }
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i)
        body(i);
}
