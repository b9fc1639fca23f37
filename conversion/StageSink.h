// The borders of a long conversion's stages, told to whoever times them
// (the benchmarks); the conversion itself keeps no clock.
#pragma once

#include <functional>

// Called with a stage's name as the stage ends; the stage began where the
// previous call (or the conversion) did. Empty: nobody listens.
using StageSink = std::function<void(const char* stage)>;

// Tells sink that stage has ended, when a sink is set.
inline void EndStage(const StageSink& sink, const char* stage)
{
    if (sink)
        sink(stage);
}
