// Lines made from the filled outline faces of a model before it is written
// as a pattern.
#pragma once

class PartsA;

// When no part of the model has a line and some part has a face in its
// first face list: every side p[k-1]-p[k] (k from 1) of every such face
// becomes a line of its part (vertices reused, lines not merged; the last
// point is not joined back to the first). The parts are done in a parallel
// loop, each copied, changed and written back once. Always 1.
int RegisterFaceLines(PartsA& model);
