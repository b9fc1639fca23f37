// Helpers of the image tests: fixture bytes, codecs fed from memory through
// an archive, and the notices the codecs show, taken instead of waited for.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/ImageBytes.h"
#include "image/ImageLimits.h"
#include "platform/Archive.h"
#include "platform/MemFile.h"
#include "tests/common/Scratch.h"

inline std::string FixtureSysPath(const std::string& name)
{
    return std::string(QUELT_TEST_DATA) + "/image/" + name;
}

// Whether a file of that name is in the scratch folder.
inline bool Exists(const ScratchFolder& folder, const std::string& name)
{
    return RunSh("test -e \"$0\"", {folder.Path() + "/" + name}) == 0;
}

inline ImageByteArray FixtureBytes(const std::string& name)
{
    std::ifstream in(FixtureSysPath(name), std::ios::binary);
    return ImageByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the codec's Serialize (or any member taking a loading archive) over
// the bytes as a file of the given name.
template <typename Run> auto WithLoadingArchive(const ImageByteArray& bytes, const wchar_t* name, Run run)
{
    CMemFile file(std::vector<BYTE>(bytes.begin(), bytes.end()));
    file.SetFilePath(name);
    CArchive ar(&file, CArchive::load);
    return run(ar);
}

// A codec of type Codec after its full read of the bytes.
template <typename Codec> Codec LoadWith(const ImageByteArray& bytes, const wchar_t* name)
{
    Codec codec;
    WithLoadingArchive(bytes, name, [&](CArchive& ar) {
        codec.Serialize(ar);
        return 0;
    });
    return codec;
}

// The position of the first marker 0xFF code; 0 when there is none.
inline size_t FindMarker(const ImageByteArray& bytes, uint8_t code)
{
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    return 0;
}

// The bytes a codec writes to a storing archive.
template <typename Run> ImageByteArray StoredBytes(const wchar_t* name, Run run)
{
    CMemFile file;
    file.SetFilePath(name);
    {
        CArchive ar(&file, CArchive::store);
        run(ar);
        ar.Close();
    }
    const ULONGLONG n = file.GetLength();
    ImageByteArray out(size_t(n), 0);
    file.SeekToBegin();
    if (n)
        file.Read(out.data(), UINT(n));
    return out;
}

// Collects the notices shown while it lives.
class NoticeCapture {
public:
    NoticeCapture() { Texts().clear(); SetImageNoticeSink(&Take); }
    ~NoticeCapture() { SetImageNoticeSink(nullptr); }
    NoticeCapture(const NoticeCapture&) = delete;
    NoticeCapture& operator=(const NoticeCapture&) = delete;
    const std::vector<std::wstring>& Shown() const { return Texts(); }
    int Count(const std::wstring& text) const
    {
        int n = 0;
        for (const auto& t : Texts())
            n += t == text;
        return n;
    }

private:
    static std::vector<std::wstring>& Texts()
    {
        static std::vector<std::wstring> texts;
        return texts;
    }
    static void Take(const wchar_t* text, DWORD, ImageNoticeKind) { Texts().push_back(text); }
};
