// The product family's exchange files: T8Q (VRML), TQZ (dqv), TJR (ew7)
// and TEJ (OBJ), and the length unit a T8Q file's item file records.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/Gons.h"
#include "meshio/ExportHeader.h"

// Writes the model by extension: every extension of GonsA_Save through it;
// else "t8q" VRML, "tqz" dqv, "tjr" ew7, "tej" OBJ (any case). False,
// nothing written, for a model without parts or another extension; else
// the writer's result.
bool GonsA_SaveExchangeType(GonsA model, const std::wstring& outputPath,
                            const ExportStamps& stamps = CurrentExportStamps());

// Saves the model in its length unit (code 0 m, 1 shaku, 2 mm, 3 cm, 4 sun,
// 5 bu) through GonsA_SaveExchangeType. A T8Q file records the unit in the
// TPG item file beside it: when that file exists the geometry stays in the
// unit and, once the model is written, the unit goes into the item
// (WriteUnitItem); without it the geometry is scaled into millimetres and
// nothing is recorded. Other extensions stay in the unit and record
// nothing. The model writer's result; a failed write leaves the item as it
// was.
bool GonsA_SaveProductExchange(GonsA model, const std::wstring& outputPath, uint16_t unit,
                               const ExportStamps& stamps = CurrentExportStamps());
