// Texture copying: a PNG, TGA or other copy of a texture in a cache folder,
// recorded in the texture-to-path table, logged in "CopyDIB.txt" beside the
// copies, with per-minute backups of the table. TextureCopy caches below the
// temporary folder; MTextureCopy mirrors the last two folder levels of the
// source below its root and uses the master-folder table. Around them: the
// texture library folders, the file to use for a texture name, and a name
// encoding for narrow code pages. Paths from models, masters and colour
// tables never place a copy outside the cache root.
#pragma once

#include <string>

#include "platform/CString.h"

class TextureToPath;

class TextureCopy {
public:
    virtual ~TextureCopy() = default;

    // The temporary folder's "Tex_Path\DIB" (created).
    virtual std::wstring Folder(const std::wstring& source);
    virtual std::wstring Target(const std::wstring& source);
    // Folder + "OTH\" + the file name.
    virtual std::wstring OtherTarget(const std::wstring& source);
    // Folder + "TGA\" + the name with extension "tga".
    virtual std::wstring TgaTarget(const std::wstring& source);
    virtual std::wstring PngTarget(const std::wstring& source);
    // The PNG copy of the path (or of its table entry) when one exists,
    // else the path as given.
    virtual std::wstring ResolvePath(const std::wstring& path);
    // Copies a newer source into its cache, updates the table, logs and
    // backs up; false when nothing was copied or the source is missing.
    virtual bool CopyTexture(const std::wstring& source);
    // No conversion exists: false.
    virtual bool Convert(const std::wstring& source, const std::wstring& target);
    // The table's file for a name or path, else the text (or its title).
    virtual std::wstring LookupFile(const std::wstring& nameOrPath);
    // The process's one table, read again when its file changed.
    virtual TextureToPath& GetTable();
    // Copies rows again whose copies vanished, removes rows whose source
    // vanished and duplicates of a name. True.
    virtual bool Repair();
    // The table file into "Log\<title>_<mtime %Y%m%d_%H%M>.<ext>" unless that
    // backup exists; whether a copy was made.
    virtual bool BackupTable();
    virtual std::wstring BackupPath(const std::wstring& path) { return path; }
    // Whether target may be written (below the cache).
    virtual bool IsSafeTarget(const std::wstring&) { return true; }

    // Benchmarks: read the table file at every GetTable as the old program
    // did.
    static void SetReadTableEveryUse(bool on);
    static bool ReadTableEveryUse();
};

class MTextureCopy : public TextureCopy {
public:
    // Root, then the last two pieces of the source's folder ("." , ".." and
    // empty pieces dropped) (created).
    std::wstring Folder(const std::wstring& source) override;
    std::wstring OtherTarget(const std::wstring& source) override { return Target(source); }
    std::wstring TgaTarget(const std::wstring& source) override;
    std::wstring PngTarget(const std::wstring& source) override;
    TextureToPath& GetTable() override;
    // The rescue folder of the path and its file name.
    std::wstring BackupPath(const std::wstring& path) override;
    // A target strictly below Root without "." or ".." pieces.
    bool IsSafeTarget(const std::wstring& target) override;
    // The user master folder up two levels + "Temp\GorvaIT\KAVO\Texture".
    virtual std::wstring Root();
};

// The path to use for a texture name, copied once per name and process
// (through MTextureCopy); safe to call from parallel loops.
std::wstring CopyTextureOnce(const std::wstring& text);
// How many times CopyTextureOnce ran the copier (tests).
unsigned CopyTextureOnceRuns();
// The file to use for a texture name or path.
std::wstring GetTextureFile(const std::wstring& text);

CString CommonDocsFolder();
CString CommonAppDataFolder();
CString ProductDataFolder();
CString SupplementTextureFolder();
CString TutorialTextureFolder();
CString MasterTextureFolder();
CString MyLibraryFolder();
// The user master folder up two levels + "\Temp\KAVO\Master\Texture\".
CString TempTextureFolder();
// The path up to the end of its first texture-library marker, else its
// folder.
CString TextureRootOf(const CString& path);
bool IsInTextureSubfolder(const CString& path);
// The first library file at the path's part after its root; else the path.
CString FindInTextureLibraries(const CString& path);
// TempTextureFolder, "Other.tmp\" outside a library subfolder, then the
// path's part after its root.
CString TempTexturePath(const CString& path);
// U+FEFF in front, then "\x%04x " for blanks, backslashes and characters
// above 127 (every character with all).
CString EncodeName(const CString& text, bool all);
CString EncodeNameIfNeeded(const CString& text);
// The part after root as relative pieces, ".", ".." and empty ones dropped.
std::wstring RelativeBelow(const std::wstring& path, const std::wstring& root);
