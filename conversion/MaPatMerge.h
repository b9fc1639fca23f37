// Carries the user's work in the previous pattern file over into a pattern
// the converter has just built.
#pragma once

#include "conversion/StageSink.h"
#include "pattern/MaPatE.h"

// The new pattern with the previous file's input sizes, reference vertices,
// coordinate bindings, user size lines and edge displays wherever its points
// still match (P3::EqualDigits with 3: about a hundredth on an 80-unit
// model; the first match wins), then its variables cleaned up by the
// "PartsCnvTV\2010_12_24" switches. A previous file that does not load gives
// the new pattern unchanged. N is not changed. stages is told the end of
// each step of a merge with a previous file, from "load previous" to
// "final clean-up".
MaPatE MaPat_MergePrevious(const MaPatE& N, const wchar_t* path, const StageSink& stages = {});
// The same, working on N itself instead of a copy (for a caller that drops
// N): the same result.
MaPatE MaPat_MergePrevious(MaPatE&& N, const wchar_t* path, const StageSink& stages = {});
