/*
 * Copies textures into working folders by format, records them in a table of names and paths, and
 * turns a texture name or path into a file that can be loaded. GetTextureFile goes through
 * CopyTextureOnce, which copies and resolves each text once per process, then tries the texture
 * libraries and the temporary folder. Each copier class has one static table shared by its
 * objects. GetTable refreshes it under the table's own lock and releases that lock, so a caller
 * must not hold the lock when calling GetTable.
 */
#include "productdata/TextureCopy.h"

#include <atomic>
#include <cwctype>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "productdata/TextureToPath.h"
#include "productdata/iDocText.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/SafeCopy.h"
#include "system/StrFitCS.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TimeText.h"

namespace {

std::atomic<bool> g_readEveryUse{false};
// Counts the texts CopyTextureOnce had to work out, not those answered from its map.
std::atomic<unsigned> g_onceRuns{0};

std::wstring Join(const std::wstring& left, const std::wstring& right) { return AddLastSep(left, L'\\') + right; }

std::wstring Made(const std::wstring& folder)
{
    CreateFolders(folder);
    return folder;
}

std::wstring LowerExt(const std::wstring& path)
{
    std::wstring ext = GetExt(path);
    for (auto& c : ext)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return ext;
}

// Splits at both separators and drops empty, "." and ".." pieces. Nothing is resolved: "C:\a\..\b"
// gives "C:", "a", "b". The backslash added to the path flushes the last piece.
std::vector<std::wstring> Pieces(const std::wstring& path)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (const wchar_t c : path + L'\\') {
        if (c != L'\\' && c != L'/') {
            piece += c;
            continue;
        }
        if (!piece.empty() && piece != L"." && piece != L"..")
            pieces.push_back(piece);
        piece.clear();
    }
    return pieces;
}

// The user master folder up two levels (no final backslash).
std::wstring MasterUpTwo()
{
    return GetFolder(GetFolder(DelLastSep(GetUser_Master().Std())));
}

TextureToPath& Refreshed(TextureToPath& table)
{
    // Exclusive, because loading may replace the rows other threads are reading.
    std::unique_lock<std::shared_mutex> lock(table.Lock());
    if (TextureCopy::ReadTableEveryUse())
        table.EnsureLoaded();
    else
        table.EnsureLoadedIfChanged();
    return table;
}

// The lock ends with the return, so the result serves only as a test for null. To use the row,
// find it again under a lock held for as long as it is needed.
TextureTo_1* FindRow(TextureToPath& table, const std::wstring& name)
{
    std::shared_lock<std::shared_mutex> lock(table.Lock());
    return table.Find(name);
}

} // namespace

void TextureCopy::SetReadTableEveryUse(bool on) { g_readEveryUse = on; }
bool TextureCopy::ReadTableEveryUse() { return g_readEveryUse; }

// ---- targets ----

std::wstring TextureCopy::Folder(const std::wstring&) { return Made(Join(Join(GetTempFolder(), L"Tex_Path"), L"DIB")); }

std::wstring TextureCopy::Target(const std::wstring& source) { return Join(Folder(source), GetFileName(source)); }

std::wstring TextureCopy::OtherTarget(const std::wstring& source)
{
    return Join(Made(Join(Folder(source), L"OTH")), GetFileName(source));
}

// Asking for a target already creates its folder. The file name keeps its base and changes its
// extension, so "oak.bmp" and "oak.jpg" share one "oak.tga".
std::wstring TextureCopy::TgaTarget(const std::wstring& source)
{
    return Join(Made(Join(Folder(source), L"TGA")), ChangeExt(GetFileName(source), L"tga"));
}

std::wstring TextureCopy::PngTarget(const std::wstring& source)
{
    return Join(Made(Join(Folder(source), L"PNG")), ChangeExt(GetFileName(source), L"png"));
}

std::wstring MTextureCopy::Root()
{
    return Join(Join(Join(Join(MasterUpTwo(), L"Temp"), L"GorvaIT"), L"KAVO"), L"Texture");
}

// Keeps the last two folder names of the source below the root, so that files of the same name
// from different folders stay apart: "C:\Lib\Wood\Oak\a.bmp" goes to "Wood\Oak".
std::wstring MTextureCopy::Folder(const std::wstring& source)
{
    std::vector<std::wstring> pieces = Pieces(GetFolder(source));
    if (pieces.size() > 2)
        pieces.erase(pieces.begin(), pieces.end() - 2);
    std::wstring folder = Root();
    for (const auto& piece : pieces)
        folder = Join(folder, piece);
    return Made(folder);
}

// No format subfolders here: the TGA and PNG lie beside the plain target and differ from it only
// in extension.
std::wstring MTextureCopy::TgaTarget(const std::wstring& source) { return ChangeExt(Target(source), L"tga"); }
std::wstring MTextureCopy::PngTarget(const std::wstring& source) { return ChangeExt(Target(source), L"png"); }

// The target must begin with the root, in the same case, and the rest must have as many pieces as
// its backslashes imply. "Wood\oak.png" has 2 pieces and 1 backslash and passes; "..\oak.png" has
// 1 piece where 2 are expected and is refused.
bool MTextureCopy::IsSafeTarget(const std::wstring& target)
{
    const std::wstring root = AddLastSep(Root(), L'\\');
    if (target.compare(0, root.size(), root) != 0)
        return false;
    const std::wstring rest = target.substr(root.size());
    return !rest.empty() && Pieces(rest).size() == static_cast<size_t>(std::count(rest.begin(), rest.end(), L'\\')) + 1;
}

// ---- tables and backups ----

TextureToPath& TextureCopy::GetTable()
{
    static TextureToPath table;
    return Refreshed(table);
}

TextureToPath& MTextureCopy::GetTable()
{
    static MTextureToPath table;
    return Refreshed(table);
}

std::wstring MTextureCopy::BackupPath(const std::wstring& path)
{
    return RescuePathCS(path.c_str(), 1).Std() + GetFileName(path);
}

// The backup name holds the table's modification time to the minute, so a table unchanged since
// its last backup is not copied again. False therefore means either that the backup already exists
// or that the copy failed.
bool TextureCopy::BackupTable()
{
    const std::wstring file = GetTable().FilePath();
    const std::wstring stamp = TimeToText(F_Stat(file).GetMTime(), L"%Y%m%d_%H%M");
    const std::wstring name = GetBaseName(file) + L"_" + stamp + L"." + GetExt(file);
    const std::wstring backup = BackupPath(Join(Join(GetFolder(file), L"Log"), name));
    CreateFolders(GetFolder(backup));
    return !FileExistsW(backup) && CopyFileSafe(file, backup);
}

// ---- copying ----

bool TextureCopy::Convert(const std::wstring&, const std::wstring&) { return false; }

// Works on the table twice: a known name gets its target paths before the conversion, and every
// name that gets past the early returns has its row replaced afterwards. False means a missing
// source, a refused target, or a known name for which nothing was copied.
bool TextureCopy::CopyTexture(const std::wstring& source)
{
    if (source.empty() || !FileExistsW(source))
        return false;
    const std::wstring copy = OtherTarget(source), png = PngTarget(source), tga = TgaTarget(source);
    // All three targets are tested before the first copy, so a refused one leaves no file half
    // handled.
    if (!IsSafeTarget(copy) || !IsSafeTarget(png) || !IsSafeTarget(tga))
        return false;
    // Must be read before copying, which may itself create one of the two files.
    const bool hadPng = FileExistsW(png), hadTga = FileExistsW(tga);
    const std::wstring ext = LowerExt(source);
    bool madePng = false, madeTga = false, madeOther = false;
    if (ext == L"png")
        madePng = CopyFileNewerSafe(source, png);
    else if (ext == L"tga")
        madeTga = CopyFileNewerSafe(source, tga);
    else
        madeOther = CopyFileNewerSafe(source, copy);
    const bool made = madePng || madeTga || madeOther;

    const std::wstring title = GetBaseName(source);
    TextureToPath& table = GetTable();
    const bool hadRow = FindRow(table, title) != nullptr;
    if (hadRow) {
        {
            std::unique_lock<std::shared_mutex> lock(table.Lock());
            TextureTo_1* row = table.Find(title);
            // A fresh copy is named only for the time being; the second pass below puts the source
            // path back.
            row->SetPath(madeOther ? copy : source);
            row->SetPNG(png);
            row->SetTGA(tga);
            table.SaveFile();
        }
        // Known name, nothing copied and both formats already there: no conversion is needed. If
        // one format was missing, the conversion is still tried.
        if (!made && hadPng && hadTga)
            return false;
    }
    if (ext == L"png")
        Convert(source, tga);
    else if (ext == L"tga")
        Convert(source, png);
    else
        Convert(source, tga), Convert(source, png);

    std::vector<std::wstring> log;
    const std::wstring now = NowToText(L"%Y/%m/%d %H:%M:%S");
    if (madePng)
        log.push_back(now + L" Copy    PNG " + source);
    if (madeTga)
        log.push_back(now + L" Copy    TGA " + source);
    if (madeOther)
        log.push_back(now + L" Copy        " + source);
    // A known name with nothing copied ends here, even if a conversion ran. An unknown name goes
    // on, because it still needs its row.
    if (!log.empty())
        PrependLinesUTF8(Join(GetFolder(copy), L"CopyDIB.txt"), log);
    else if (hadRow)
        return false;
    // Keeps the table as it is before the row is replaced; the call at the end does the same for
    // the new state.
    BackupTable();

    TextureToPath& again = GetTable();
    {
        std::unique_lock<std::shared_mutex> lock(again.Lock());
        // The new row starts from the old one, so fields not set below keep their values. The old
        // row must be read before PutSorted.
        auto* row = static_cast<TextureTo_1*>(again.NewRow());
        if (TextureTo_1* old = again.Find(title))
            row->CopyFrom(*old);
        row->SetName(title);
        row->SetPath(source);
        // Only files that exist are entered, so after a failed conversion the field keeps what the
        // old row held.
        if (FileExistsW(png))
            row->SetPNG(png);
        if (FileExistsW(tga))
            row->SetTGA(tga);
        again.PutSorted(row);
        again.SaveFile();
    }
    BackupTable();
    return true;
}

// The table serves only to find the PNG. Without a PNG the given text comes back, not the file
// that was found, and that text need not name an existing file.
std::wstring TextureCopy::ResolvePath(const std::wstring& path)
{
    if (path.empty())
        return path;
    const std::wstring found = FileExistsW(path) ? path : LookupFile(path);
    const std::wstring png = PngTarget(found);
    return FileExistsW(png) ? png : path;
}

std::wstring TextureCopy::LookupFile(const std::wstring& text)
{
    // Only a backslash makes the text a path: "D:\t\oak.bmp" is looked up as "oak", but "oak.bmp"
    // as it stands. An unknown name returns this key, while a row whose files are all gone returns
    // the full text.
    const std::wstring key = text.find(L'\\') != std::wstring::npos ? GetBaseName(text) : text;
    TextureToPath& table = GetTable();
    std::shared_lock<std::shared_mutex> lock(table.Lock());
    const TextureTo_1* row = table.Find(key);
    if (!row)
        return key;
    for (const std::wstring& candidate : {row->GetPath(), row->GetPNG(), row->GetTGA()})
        if (FileExistsW(candidate))
            return candidate;
    return text;
}

namespace {

struct RowFiles {
    bool png, tga, source;
};

RowFiles FilesOf(const TextureTo_1& row)
{
    return {FileExistsW(row.GetPNG()), FileExistsW(row.GetTGA()), FileExistsW(row.GetPath())};
}

} // namespace

// Copies again each row whose source exists but lacks a PNG or TGA, and removes rows with no file
// left. A row without a source stays while either converted file exists. Afterwards, neighbouring
// rows of the same name are thinned out.
bool TextureCopy::Repair()
{
    bool removedSinceSave = false;
    for (unsigned i = 0; i < GetTable().GetRowCount(); ++i) {
        TextureToPath& table = GetTable();
        auto* row = dynamic_cast<TextureTo_1*>(table.GetRow(i));
        if (!row)
            continue;
        const RowFiles f = FilesOf(*row);
        const bool copyAgain = f.source && (f.png || f.tga ? !(f.png && f.tga) : true);
        if (copyAgain) {
            // Taken out first, because CopyTexture replaces the row of this name and the pointer
            // must not be used after it.
            const std::wstring path = row->GetPath();
            // CopyTexture refreshes the table from its file, which could bring back removed rows
            // that were not yet saved.
            if (removedSinceSave)
                table.SaveFile();
            removedSinceSave = false;
            CopyTexture(path);
        } else if (!f.png && !f.tga) {
            // The next row moves into this position, so the index steps back. At row 0 the
            // unsigned index wraps around and ++i returns it to 0.
            table.RemoveRow(i--);
            removedSinceSave = true;
        }
    }
    TextureToPath& table = GetTable();
    if (removedSinceSave)
        table.SaveFile();
    // The loop below compares neighbours only, so equal names must stand together.
    table.SortRows();
    bool removed = false;
    for (unsigned i = 1; i < table.GetRowCount(); ++i) {
        auto* a = dynamic_cast<TextureTo_1*>(table.GetRow(i - 1));
        auto* b = dynamic_cast<TextureTo_1*>(table.GetRow(i));
        if (!a || !b || a->GetName() != b->GetName())
            continue;
        // The earlier row wins when its source exists, else the later one; if neither source
        // exists, both stay.
        if (FileExistsW(a->GetPath()))
            removed = table.RemoveRow(i) || removed;
        else if (FileExistsW(b->GetPath()))
            removed = table.RemoveRow(i - 1) || removed;
    }
    if (removed)
        table.SaveFile();
    return true;
}

// ---- once per name ----

std::wstring CopyTextureOnce(const std::wstring& text)
{
    static std::mutex critical;
    static std::unordered_map<std::wstring, std::wstring> done;
    // Held through copying and resolving, so a second thread asking for the same text waits for
    // the finished answer. Threads asking for other texts wait as well.
    std::lock_guard<std::mutex> guard(critical);
    const auto found = done.find(text);
    if (found != done.end())
        return found->second;
    ++g_onceRuns;
    MTextureCopy copier;
    // A bare name that is no file skips the copy and is only looked up in the table.
    if (FileExistsW(text))
        copier.CopyTexture(text);
    const std::wstring answer = copier.ResolvePath(text);
    // The answer stays for the life of the process, even if files appear or vanish later. The key
    // is the exact text, so "Oak" and "oak" are worked out separately.
    done.emplace(text, answer);
    return answer;
}

unsigned CopyTextureOnceRuns() { return g_onceRuns; }

// The first existing file wins: the resolved text, a library, then the temporary folder. The
// searches use the resolved text, not the given one. If all fail, that text is returned, so the
// caller must still expect a missing file.
std::wstring GetTextureFile(const std::wstring& given)
{
    if (given.empty())
        return given;
    std::wstring text = given;
    if (EnvKAVO_GetInt(L"Debug", L"Use_MTextureCopy", 1) != 0)
        text = CopyTextureOnce(text);
    if (FileExists(text.c_str()))
        return text;
    const std::wstring library = FindInTextureLibraries(text.c_str()).Std();
    if (FileExistsW(library))
        return library;
    if (IsFolderCS(TempTextureFolder())) {
        const std::wstring temp = TempTexturePath(text.c_str()).Std();
        if (FileExistsW(temp))
            return temp;
    }
    return text;
}

// ---- texture folders ----

CString CommonDocsFolder() { return AddLastSepCS(GetShellFolder(46)); }
CString CommonAppDataFolder() { return AddLastSepCS(GetShellFolder(35)); }

// The first folder that exists wins. If none does, the last one tried, ending in "KAVO\", is
// returned although it is missing.
CString ProductDataFolder()
{
    const CString base = CommonAppDataFolder();
    CString folder;
    for (const wchar_t* sub : {L"GorvaIT\\KAVO\\", L"GorvaNetrel\\KAVO\\", L"KAVO\\"}) {
        folder = base + sub;
        if (IsFolderCS(folder))
            return folder;
    }
    return folder;
}

// These folder texts end in a backslash so that callers can append directly. TextureRootOf
// searches for the same endings, so a change here must be made there too.
CString SupplementTextureFolder() { return ProductDataFolder() + L"Pelo\\Supplement1\\"; }
CString TutorialTextureFolder() { return ProductDataFolder() + L"Art\\Library\\Tutorial\\"; }
CString MasterTextureFolder() { return ProductDataFolder() + L"Master\\Texture\\"; }
CString MyLibraryFolder() { return CommonDocsFolder() + L"KAVO\\" + L"Art\\My Library\\"; }
CString TempTextureFolder() { return CString(MasterUpTwo() + L"\\Temp\\KAVO\\Master\\Texture\\"); }

// Finds the library part wherever the library lies: "E:\old\Master\Texture\Wood\oak.bmp" gives
// "E:\old\Master\Texture\". Case is ignored, and with two markers in a path the one earlier in the
// list decides. Without a marker the root is the file's own folder.
CString TextureRootOf(const CString& path)
{
    for (const wchar_t* marker : {L"Pelo\\Supplement1\\", L"Art\\Library\\Tutorial\\", L"Master\\Texture\\",
                                  L"Art\\My Library\\"}) {
        const int at = FindNoCaseCS(path, marker);
        if (at >= 0)
            return path.Left(at + static_cast<int>(wcslen(marker)));
    }
    return CString(DelLastSep(GetFolderCS(path).Std()));
}

// True for "Master\Texture\Wood\oak.bmp". False for a file directly in a library, and for a path
// without a marker, whose root is its own folder.
bool IsInTextureSubfolder(const CString& path)
{
    return CString(DelLastSep(TextureRootOf(path).Std())) != CString(DelLastSep(GetFolderCS(path).Std()));
}

// Below the root the subfolders are kept: "D:\T\Wood\oak.bmp" under "D:\T" gives "Wood\oak.bmp".
// The comparison minds case, and a path elsewhere gives only its file name. A path that is just
// the root with its backslash gives "".
std::wstring RelativeBelow(const std::wstring& path, const std::wstring& root)
{
    const std::wstring base = AddLastSep(root, L'\\');
    const std::wstring rest = path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : GetFileName(path);
    std::wstring relative;
    for (const auto& piece : Pieces(rest))
        relative = relative.empty() ? piece : relative + L"\\" + piece;
    return relative;
}

// Lets a path from another place be found here by trying its part below the root in each library
// in turn. With no hit the path comes back unchanged, so the caller has to test for the file.
CString FindInTextureLibraries(const CString& path)
{
    if (path.IsEmpty())
        return path;
    const std::wstring relative = RelativeBelow(path.Std(), TextureRootOf(path).Std());
    if (relative.empty())
        return path;
    for (const CString& library : {SupplementTextureFolder(), TutorialTextureFolder(), MasterTextureFolder(),
                                   MyLibraryFolder()}) {
        const CString candidate = library + relative.c_str();
        if (FileExistsW(candidate.Std()))
            return candidate;
    }
    return path;
}

CString TempTexturePath(const CString& path)
{
    if (path.IsEmpty())
        return path;
    CString answer = AddLastSepCS(TempTextureFolder());
    // Files without a subfolder are gathered in "Other.tmp", so "D:\x\oak.bmp" becomes
    // "Other.tmp\oak.bmp".
    if (!IsInTextureSubfolder(path))
        answer += L"Other.tmp\\";
    return answer + RelativeBelow(path.Std(), TextureRootOf(path).Std()).c_str();
}

// ---- names ----

namespace {

// "\x", four lower-case hexadecimal digits and a blank.
std::wstring EncodedUnit(uint32_t unit)
{
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring out = L"\\x";
    // Highest digit first: 0x3042 gives "\x3042 ". Bits above the lowest 16 would be lost, so
    // callers split larger values beforehand.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
    return out + L' ';
}

} // namespace

// The result begins with the encoded mark U+FEFF, which is added only when the text lacks it.
// Without all, plain ASCII stays readable except the blank and backslash, which the codes
// themselves use: "a b" gives "\xfeff a\x0020 b".
CString EncodeName(const CString& text, bool all)
{
    std::wstring source = text.Std();
    if (source.empty() || source[0] != 0xFEFF)
        source.insert(source.begin(), wchar_t(0xFEFF));
    std::wstring out;
    for (const wchar_t wc : source) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (!all && c != L' ' && c != L'\\' && c <= 127) {
            out += wc;
            continue;
        }
        // Characters beyond the BMP as their two UTF-16 units.
        if (c > 0xFFFF && c <= 0x10FFFF) {
            // U+20BB7 less 0x10000 is 0x10BB7; its upper bits 0x42 give d842 and its lower ten
            // bits 0x3B7 give dfb7. Where wchar_t has 16 bits, the two units arrive separately and
            // take the other branch.
            out += EncodedUnit(0xD800 + ((c - 0x10000) >> 10));
            out += EncodedUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += EncodedUnit(c & 0xFFFF);
        }
    }
    return CString(out);
}

CString EncodeNameIfNeeded(const CString& text)
{
    if (!FitsCp932(text))
        return EncodeName(text, false);
    // Text that fits code page 932 stays as it is unless the setting forces encoding.
    return EnvKAVO_GetInt(L"Draw", L"ForceEncode", 0) != 0 ? EncodeName(text, false) : text;
}
