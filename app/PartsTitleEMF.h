// The title image of a model file read into parts: an EMF in the title-image
// cache, drawn over a contrasting or flat background box from an eye chosen
// by the model's shape.
#pragma once

#include <string>

#include "parts/PartsA.h"
#include "platform/CString.h"

// What the title image draws: the model behind a white box over its extent
// when it is flat, else behind a dark box 2.5 % larger on every side when no
// part has a dark pen, else the model alone.
PartsA PartsTitleDrawing(const PartsA& model);
// The eye preset: 'f' for txf files, else 'r', 'f' or 'n' by the axis of
// zero extent (x, y, z first), else 'R'.
int PartsTitleEyeCode(const std::wstring& path, const Box3& extent);
// WritePartsTitleEMF into the cache name of the path; that name.
CString PartsTitleEMF(const std::wstring& path, const PartsA& model);
// Draws the model into the EMF at 1000 by 1000 (aspect kept) with the model
// file's modification time; the EMF name.
CString WritePartsTitleEMF(const std::wstring& path, const std::wstring& emf, const PartsA& model);
