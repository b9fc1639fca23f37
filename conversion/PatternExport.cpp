#include "conversion/PatternExport.h"

#include <string_view>
#include <type_traits>
#include <vector>

#include "conversion/PartsA_To.h"
#include "parts/Parts1.h"
#include "parts/PartsTake.h"
#include "pattern/MaPat.h"
#include "platform/SafeReplace.h"
#include "platform/UtfBytes.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

const wchar_t* const kCrLf = L"\r\n";

const std::string kMarkUtf16Le("\xFF\xFE");

// The bytes of the export file as they are made, behind one mark, on their
// way to the safe-replace writer: the marks that open the text behind that
// mark are dropped (the text holds the block's marker line, so it is never
// marks alone).
class ExportFileBytes {
public:
    explicit ExportFileBytes(const std::wstring& path) : m_open(m_file.Open(path)) { Write(kMarkUtf16Le); }

    // Takes the UTF-16LE bytes (whole code units) and empties them.
    void Take(std::string& bytes)
    {
        size_t from = 0;
        if (m_leading) {
            while (bytes.compare(from, kMarkUtf16Le.size(), kMarkUtf16Le) == 0)
                from += kMarkUtf16Le.size();
            m_leading = from == bytes.size();
        }
        Write(std::string_view(bytes).substr(from));
        bytes.clear();
    }
    // The file replaced by the bytes taken; false when it could not be.
    bool Commit() { return m_open && m_file.Commit(); }

private:
    void Write(std::string_view bytes)
    {
        if (m_open && !bytes.empty())
            m_file.Write(bytes);
    }

    SafeReplaceFile m_file;
    bool m_open;
    bool m_leading = true;
};

bool IsMarker(const std::wstring& line)
{
    return line == kExportTvkMarker;
}

} // namespace

CString DropExportBlocks(const CString& comment)
{
    const WStrVec lines = SplitLines(comment.Std(), true);
    std::vector<bool> keep(lines.size(), true);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsMarker(lines[i]))
            continue;
        keep[i] = false;
        size_t end = i + 1;
        while (end < lines.size() && !IsMarker(lines[end]))
            ++end;
        // The block's last line is the model name its export appended.
        if (end > i + 1)
            keep[end - 1] = false;
    }
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i)
        if (keep[i])
            text += lines[i] + kCrLf;
    return CString(text);
}

CString MakeTvkComment(const wchar_t* path, const PartsA& model)
{
    CString comment;
    if (path && FileExistsW(path)) {
        // The records are not needed, only the comment.
        MaPat old;
        if (old.LoadHeadOnly(path))
            comment = DropExportBlocks(old.GetComment());
    }
    // The names read in place: GetAt would copy each part whole.
    if (comment.IsEmpty())
        for (int i = 0; i < model.GetSize(); ++i)
            comment += model.m_parts.GetData()[i].GetName() + kCrLf;
    return comment + model.GetName() + kCrLf;
}

namespace {

// The part of the solid parts, and the others in order when keepOthers.
// From a model that is not const, a solid part met while the merged part is
// still empty is moved in (the model's part left empty) where += would copy
// it whole.
template <typename Model> Parts1 SolidParts(Model& model, bool keepOthers, PartsA& others)
{
    Parts1 merged;
    merged.SetPenStyle(0);
    merged.SetPenColor(0x00FFC080);
    Message progress(L"");
    progress.SetTextRange(L"部品の結合中 ...", model.GetSize(), 0x008000);
    for (int i = 0; i < model.GetSize(); ++i) {
        progress.Step();
        auto& part = model.m_parts.GetData()[i];
        if (part.GetPenStyle() != 0) {
            if (keepOthers)
                others.Add(part);
        } else if constexpr (!std::is_const_v<Model>) {
            // As Parts::operator+= tells an empty part.
            if (merged.GetVertexCount() == 0 && merged.m_displayMode == 0)
                merged.MoveFrom(part);
            else
                merged += part;
        } else {
            merged += part;
        }
    }
    return merged;
}

// MergeSolidPartsInto of either form.
template <typename Model> void MergeSolidInto(Model& model, bool keepOthers, PartsA& to)
{
    PartsA kept;
    Parts1 merged = SolidParts(model, keepOthers, kept);
    to.RemoveAll();
    to.SetName(L"");
    to.Add(Parts1());
    TakeParts1(to.At(0), merged);
    to.Append(kept);
}

} // namespace

PartsA MergeSolidParts(const PartsA& model, bool keepOthers)
{
    PartsA kept;
    const Parts1 merged = SolidParts(model, keepOthers, kept);
    PartsA result;
    result.Add(merged);
    result.Append(kept);
    return result;
}

void MergeSolidPartsInto(const PartsA& model, bool keepOthers, PartsA& to) { MergeSolidInto(model, keepOthers, to); }

void MergeSolidPartsInto(PartsA&& model, bool keepOthers, PartsA& to) { MergeSolidInto(model, keepOthers, to); }

CString TvkMergeCandidate(const wchar_t* path)
{
    const CString candidate =
        AddLastSepCS(GetTempFolderCS()) + L"KAVO.tmp\\PACnv3\\" + GetBaseNameCS(path) + L".tvk";
    return FileExistsW(candidate.Std()) ? candidate : CString(path ? path : L"");
}

bool SaveTvkWithComment(MaPat& pattern, const wchar_t* path, const CString& comment, std::wstring* failure)
{
    const CString name(path ? path : L"");
    // The save read back and the block, as one text behind one mark, written
    // as it is made (once its encoding is settled).
    ExportFileBytes file(name.Std());
    std::string bytes;
    const bool stored = pattern.StoreReadBack(path, bytes, [&file](std::string& utf16) { file.Take(utf16); });
    if (stored) {
        AppendUtf16(bytes, kExportTvkMarker, ByteOrder::LittleEndian);
        AppendUtf16(bytes, kCrLf, ByteOrder::LittleEndian);
        AppendUtf16(bytes, comment.Std(), ByteOrder::LittleEndian);
        file.Take(bytes);
    }
    if (!stored || !file.Commit()) {
        if (failure)
            *failure = CannotSaveText(name.Std());
        return false;
    }
    return true;
}

bool StageDumpsOn()
{
    static const bool on = Profile().GetInt(L"Debug", L"DbgDump", 0) != 0;
    return on;
}

int PartsA_DebugDump(const PartsA& parts, const wchar_t* tag)
{
    if (!StageDumpsOn())
        return 0;
    PartsA_To dump;
    static_cast<PartsA&>(dump) = parts;
    return dump.DumpEfw(1, tag) ? 1 : 0;
}
