// The ew7 writer: a model's 3DS chunk tree stored as XML.
#pragma once

#include <string>

#include "geometry/Gons.h"

// Writes the chunk tree GonsA_To3DS makes of the model as the document
// "e_xml_3DS": first one comment holding the whole exporter header block,
// then the main chunk's element with its descendants (Chunk3DS_WriteXml).
// No turn, no scaling; the model handed over becomes the tree. True when
// the file was written.
bool GonsA_ToEW7(GonsA model, const std::wstring& outputPath);
