// Texture names read from model files resolved to files next to the model,
// and the model-file utilities beside them (texture image copies, rescue
// copies of files about to be rewritten).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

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

// A file an export may copy: a regular file (not a folder, device or FIFO)
// with an image extension (IsImageExt).
bool IsCopyableTexture(const std::wstring& path);
// The texture names of the model's sets that name a regular file (not a
// folder, device or FIFO) with an image extension (IsImageExt), each once,
// in the order of first use. A name that names anything else is left out.
std::vector<std::wstring> GonsA_GetTextureFiles(const GonsA& model);
// The file names under which the sources are copied into one folder: the
// 7-bit form of each source's file name (NameTo7Bit), its extension made ext
// when ext is given and differs in lower case; a distinct source whose name
// another already took gets "_2", "_3"... before its extension (the first
// free one), an equal source the same name again.
std::vector<std::wstring> TextureCopyNames(const std::vector<std::wstring>& sources, const std::wstring& ext = {});
// The model's texture files (GonsA_GetTextureFiles) copied into the output
// path's folder (made when missing, existing files overwritten; a failed
// copy is not noticed) under TextureCopyNames; a "tga" texture is copied
// from the first existing "png", "jpg" or "bmp" of the same path instead.
// The model comes back naming the copies (GonsA_ReplaceTextures).
GonsA GonsA_CopyTextures(GonsA model, const std::wstring& outputPath);
// The same for the texture files that lie outside the output's folder; those
// in it or below it stay where they are, so that a file written there can
// name every texture by a path relative to itself.
GonsA GonsA_CopyTexturesBeside(GonsA model, const std::wstring& outputPath);
// Every non-empty texture name that equals old name j, else (for a name not
// among the old names) the first old name of the same file name
// (GetFileName), becomes new name j when the new names have one.
GonsA GonsA_ReplaceTextures(GonsA model, const std::vector<std::wstring>& oldNames,
                            const std::vector<std::wstring>& newNames);
// The texture's reference in a file written at the output path: a name in
// the output's folder or below it (compared exactly, case-sensitive) as its
// path relative to that folder with forward slashes ("a.png", "tex/a.png");
// any other non-empty name as its system path (forward slashes), which a
// reader on this machine can open, or its file name for a drive that names
// no folder here. An empty name stays empty.
std::wstring TexturePathForOutput(const std::wstring& outputPath, const std::wstring& texture);
// The same as a URL (VRML and X3D url fields, COLLADA URIs): the UTF-8 bytes
// of each path segment percent-encoded, the slashes kept.
std::wstring TextureUrlForOutput(const std::wstring& outputPath, const std::wstring& texture);
// Every non-empty texture name of the model made TexturePathForOutput, or
// TextureUrlForOutput with asUrl.
GonsA GonsA_TexturePathsForOutput(GonsA model, const std::wstring& outputPath, bool asUrl = false);
// A texture URL read from a model file as a file name: its %XX sequences
// decoded as UTF-8. A text with a broken sequence, or whose bytes are not
// UTF-8, stays as it is.
std::wstring TextureNameOfUrl(const std::wstring& url);
// The texture reference as a text writer may write it: empty (and one log
// line naming the set) when it holds a CR or LF, or a double quote when the
// writer quotes it, as that would break the file's line or string; the set
// is then written without texture.
std::wstring TextureRefForText(const std::wstring& reference, bool quoted, const std::wstring& setName);
