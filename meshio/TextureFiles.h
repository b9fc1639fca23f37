// Texture names read from model files resolved to files next to the model,
// and the model-file utilities beside them (texture image copies, rescue
// copies of files about to be rewritten).
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "geometry/Gons.h"

// Resolves texture names of the models one reader call reads. Only files in
// the model's folder or below it are taken: the name as written only when it
// is bare or lies below that folder; then the name's file part beside the
// model (also after separator clean-up); then the relative name below the
// folder when it does not climb with ".."; then the first file of that name
// in the folder's tree (depth 4, 10,000 entries; the file part matched
// literally, A to Z in either case, no link followed). The tree of a folder
// is listed once per finder, however many names are looked up. With no
// candidate: the model folder joined with the name (with its file part for
// a name that climbs out), separators cleaned; never empty for a non-empty
// name.
class TextureFinder {
public:
    std::wstring Find(const wchar_t* modelPath, const wchar_t* name);

private:
    // File names lowered (A to Z) to the first path of that name in the tree.
    using Listing = std::unordered_map<std::wstring, std::wstring>;
    const Listing& TreeOf(const std::wstring& folder);

    std::map<std::wstring, Listing> m_trees;
};

// One lookup with a finder of its own.
std::wstring FindTextureFile(const wchar_t* modelPath, const wchar_t* name);

// Copies an existing source over the target (making its folder), then runs
// the outside converter: source to a temporary BMP (size x size pixels when
// size > 0), BMP to the target by its extension; the temporary BMP is
// deleted. The result of the second conversion.
bool CopyTextureImage(const std::wstring& source, const std::wstring& target, int size);
// A rescue copy (CopyToRescue) of an existing file; false for a missing file
// or a failed copy.
bool RescueCopyExisting(const std::wstring& path, bool numbered);

// A copy of the model whose non-empty texture names are resolved with
// FindTextureFile against the model's name (its file path); a model without
// a name is copied as it is.
GonsA GonsA_ResolveTextures(GonsA model);
// The same on the model itself; true.
bool GonsA_ResolveTexturesInPlace(GonsA& model);
