// The archive forms of parts on arbitrary bytes. The first byte picks the
// form: a list in binary or (in an .efw file) in text, a part, the text
// form of every array in turn, or a polygon array. Every load either ends
// or throws the end-of-data error, allocating no more than the bytes can
// fill; what a binary load gave stores, loads and stores again alike.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"

namespace {

template <typename Fn> void Load(const std::vector<BYTE>& bytes, const wchar_t* path, Fn load)
{
    CMemFile file(bytes);
    file.SetFilePath(path);
    CArchive ar(&file, CArchive::load, 128);
    load(ar);
}

template <typename Fn> std::vector<BYTE> Store(Fn store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 128);
        store(ar);
        ar.Close();
    }
    return file.Bytes();
}

// Stores what was loaded, loads it into a fresh object and stores again;
// nothing of this may throw.
template <typename T> void CheckStable(T& loaded)
{
    try {
        const std::vector<BYTE> once = Store([&](CArchive& ar) { loaded.SerializeBin(ar); });
        T back;
        Load(once, L"again.bin", [&](CArchive& ar) { back.SerializeBin(ar); });
        FuzzCheck(Store([&](CArchive& ar) { back.SerializeBin(ar); }) == once);
    } catch (...) {
        FuzzCheck(false);
    }
}

// Parts1 stores through Serialize; this gives it the name the check uses.
struct BinPart : Parts1 {
    void SerializeBin(CArchive& ar) { Serialize(ar); }
};

void LoadAs(int form, const std::vector<BYTE>& bytes)
{
    switch (form % 5) {
    case 0: {
        PartsA list;
        Load(bytes, L"list.bin", [&](CArchive& ar) { list.SerializeBin(ar); });
        CheckStable(list);
        break;
    }
    case 1: {
        PartsA list;
        Load(bytes, L"\\f\\list.efw", [&](CArchive& ar) { list.SerializeBin(ar); });
        break;
    }
    case 2: {
        BinPart part;
        Load(bytes, L"part.bin", [&](CArchive& ar) { part.SerializeBin(ar); });
        CheckStable(part);
        break;
    }
    case 3: {
        Parts p;
        Load(bytes, L"arrays.bin", [&](CArchive& ar) {
            for (Parts_A_Base* a : std::initializer_list<Parts_A_Base*>{
                     &p.m_vertices, &p.Texts0(), &p.m_lines, &p.Circles(), &p.m_faces, &p.m_edges, &p.m_points,
                     &p.Texts(), &p.TextsH(), &p.TextsV()})
                a->Serialize(ar);
        });
        break;
    }
    default: {
        PgonA pgons;
        Load(bytes, L"pgons.bin", [&](CArchive& ar) { pgons.SerializeBin(ar); });
        CheckStable(pgons);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size < 1)
        return 0;
    try {
        LoadAs(data[0], std::vector<BYTE>(data + 1, data + size));
    } catch (const CArchiveException& e) {
        FuzzCheck(e.m_cause == CArchiveException::endOfFile);
    }
    return 0;
}
