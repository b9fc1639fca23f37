// The debug dump of polygon sets: a model written as an eqa file into the
// dated work folder, named by the local time and a program-wide counter.
// Nothing reads the files back.
#pragma once

#include <vector>

#include "geometry/Gons.h"

// Whether readers dump what they build: the application profile's
// "Debug"/"DbgDump" (read at each call, so a test may switch it).
bool IsEqaDumpOn();

// Writes the model as <dated work folder>\%H%M_NNNN[.count].eqa (NNNN the
// counter, at least four digits; ".count" the number of sets when above
// one) with GonsA_ToOBJ. Before the first dump of a run the folder is opened
// in the file manager when the flag "open_dump_eqa" is set. False for a
// model without sets (nothing written, the counter unchanged) or a failed
// write.
bool open_dump_eqa(const GonsA& model);
// The sets as an unnamed model, through open_dump_eqa.
bool DumpGonsToEQA(const std::vector<Gons1>& sets);

// The next dump's number (0 before the run's first dump).
int EqaDumpCounter();
