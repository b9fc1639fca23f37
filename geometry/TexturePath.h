// Tests of texture names read from model files, shared by the texture
// resolvers of both polygon-set families.
#pragma once

#include <string>

// By the name's text alone: rooted (a leading separator) or with a drive
// ("C:"); with a "." or ".." component; relative and free of both, so that
// it stays below the folder it is joined to.
bool IsAbsoluteTextureName(const std::wstring& name);
bool TextureNameHasDots(const std::wstring& name);
bool TextureNameStaysInside(const std::wstring& name);
