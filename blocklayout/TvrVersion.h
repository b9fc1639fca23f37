// The layout file's version history and the choice of the version to write.
#pragma once

#include <vector>

#include "draw2d/FileInf.h"

// The file-information rows, oldest first ("Non" "-.-" to "KAVO BL" "6.7").
const std::vector<FileInf>& TvrVersionHistory();
// The row of the "KAVO BL" version text; the "-.-" row for an unknown text.
const FileInf& TvrVersionRow(const wchar_t* version);

// What the choice looks at; the year is the local year of the clock, or
// negative when it is not known.
struct TvrChoiceInput {
    int year = -1;
    bool addQuotM = false;
    bool usesPattern2007 = false;
    bool firstSize3GroupEmpty = false;
};

// The newest and the older candidate as version texts ("3.0", "2.5").
struct TvrCandidates {
    const wchar_t* newest = L"2.2";
    const wchar_t* older = L"1.4";
};

// The two candidates from the settings, the parts and the year.
TvrCandidates ChooseTvrCandidates(const TvrChoiceInput& in);

// The version to write: newest when saveTypeNewest is non-zero, else older;
// when askSaveNewType is non-zero, the answer of the run's one question
// decides (Yes newest, No older, other 2.4).
const wchar_t* ChooseTvrVersion(const TvrCandidates& candidates, int saveTypeNewest, int askSaveNewType);

// The version choice as the layout's save makes it: CODE_AddQuotM (read once
// a run), the settings of "BlockLay\2006_08_16" and the local year of the
// wall clock (platform/SysTime.h).
const wchar_t* ChooseTvrVersionNow(bool usesPattern2007, bool firstSize3GroupEmpty);

// The same choice without the question: when the settings ask, the run's
// answer decides if it was given, else the newest candidate.
const wchar_t* ChooseTvrVersionQuiet(bool usesPattern2007, bool firstSize3GroupEmpty);

// Versions of major 1 or more are written and read in the text form.
bool IsTvrTextForm(const FileInf& version);

// Forgets the run's CODE_AddQuotM value and the answer to the question
// (tests).
void ResetTvrRunSettings();
