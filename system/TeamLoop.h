// Loops shared out to the threads: over a few large items (the parts of a
// model, the sets of a mesh), and over the items of one list when it is
// long enough to pay for the team.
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

// Calls body(i) for each i in [0, n): on the team (static schedule) from
// `from` items on, else on the calling thread outside any parallel region.
// Entering a region costs about a microsecond even when it runs alone, which
// a model of many small parts would pay in every loop of every part.
template <typename Body> void ForEachIndex(int n, int from, Body&& body)
{
    if (n < from) {
        for (int i = 0; i < n; ++i)
            body(i);
        return;
    }
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i)
        body(i);
}

// ForEachIndex with a Scratch of each thread's own, body(i, scratch).
template <typename Scratch, typename Body> void ForEachIndexWith(int n, int from, Body&& body)
{
    if (n < from) {
        Scratch scratch;
        for (int i = 0; i < n; ++i)
            body(i, scratch);
        return;
    }
#pragma omp parallel
    {
        Scratch scratch;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i)
            body(i, scratch);
    }
}
