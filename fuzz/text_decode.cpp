// Encoding detection and the decoders on arbitrary bytes: the guess and the
// decoding fed in parts agree with the whole-text functions; UTF-8, code
// page 932 and Base64 round trips lose nothing; the byte swaps undo
// themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "system/TextEncoding.h"

namespace {

// Part sizes from the first byte, so the fuzzer tries many cuts: 1, then
// alternately 1 and a step of 1 to 16.
template <class Fn> void InParts(const BYTE* bytes, size_t size, BYTE seed, Fn fn)
{
    const size_t step = 1 + seed % 16;
    size_t pos = 0;
    for (int n = 0; pos < size; ++n) {
        const size_t count = std::min(size - pos, n % 2 ? step : size_t(1));
        fn(bytes + pos, count);
        pos += count;
    }
}

std::wstring UpToNul(const std::wstring& text)
{
    return text.substr(0, text.find(L'\0'));
}

void CheckGuessAndDecoding(const ByteVec& bytes, BYTE seed)
{
    EncodingGuess guess;
    InParts(bytes.data(), bytes.size(), seed, [&](const BYTE* p, size_t n) { guess.Feed(p, n); });
    FuzzCheck(guess.Result() == GuessEncoding(bytes));
    FuzzCheck(!guess.Decided() || guess.Result() == ENC_SJIS);

    size_t mark = 0;
    int code = ByteOrderMark(bytes.data(), bytes.size(), mark);
    if (mark == 0)
        code = GuessEncoding(bytes);
    ByteVec detected(bytes);
    FuzzCheck(DetectEncoding(detected) == code);
    TextDecoder decoder(code);
    std::wstring joined;
    InParts(bytes.data() + mark, bytes.size() - mark, seed,
            [&](const BYTE* p, size_t n) { joined += decoder.Decode(p, n); });
    joined += decoder.Finish();
    FuzzCheck(UpToNul(joined) == DecodeText(bytes));
}

void CheckUtf8(const ByteVec& bytes)
{
    const char* chars = reinterpret_cast<const char*>(bytes.data());
    const std::wstring wide = Utf8ToWide(chars, int(bytes.size()));
    const std::string utf8 = WideToUtf8Str(wide.data(), int(wide.size()));
    FuzzCheck(Utf8ToWide(utf8.data(), int(utf8.size())) == wide);
    // Bytes that decode without a replacement are valid UTF-8 and come back as they were.
    if (wide.find(L'\xFFFD') == std::wstring::npos)
        FuzzCheck(utf8 == std::string(chars, bytes.size()));
}

void CheckCp932(const ByteVec& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    const std::wstring wide = Cp932ToWide(text.c_str());
    if (wide.find(L'\xFFFD') != std::wstring::npos)
        return;
    // Every character decoded from code page 932 has a form of its own there.
    std::string encoded;
    FuzzCheck(EncodeCp932Lossless(wide, encoded));
    FuzzCheck(Cp932ToWide(encoded.c_str()) == wide);
    FuzzCheck(WideToCp932(wide.c_str()) == encoded);
}

void CheckBytes(const ByteVec& bytes)
{
    const ByteVec base64 = Base64Encode(bytes.data(), bytes.size());
    FuzzCheck(Base64Decode(base64) == bytes);
    Base64Decode(bytes);
    FuzzCheck(SwapBytes16(SwapBytes16(bytes)) == bytes);
    FuzzCheck(SwapBytes32(SwapBytes32(bytes)) == bytes);
    DropZeroWChars(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    const ByteVec bytes(data, data + size);
    CheckGuessAndDecoding(bytes, size ? data[0] : 0);
    CheckUtf8(bytes);
    CheckCp932(bytes);
    CheckBytes(bytes);
    return 0;
}
