// The legacy value solver over tables read from arbitrary bytes: each
// 10-byte item is the 8-byte derivation record (mark, operation, first and
// second operand as little-endian shorts) and a 16-bit given value. The
// solver must end (cycles and operands outside the table fail it), and a
// solved table must hold the results of its operations.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/common/FuzzEnv.h"
#include "pattern/Pat.h"

namespace {

int16_t Short(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<PatPItem> items;
    for (size_t at = 0; at + 10 <= size; at += 10) {
        PatPItem item;
        item.Mark = Short(data + at);
        item.Op = Short(data + at + 2);
        item.First = Short(data + at + 4);
        item.Second = Short(data + at + 6);
        item.Value = Short(data + at + 8) / 4.0;
        items.push_back(item);
    }
    if (!SolvePatValues(items))
        return 0;
    for (const PatPItem& it : items) {
        if (it.Mark != -1 || it.Op < 1 || it.Op > 3)
            continue;
        const double a = items[size_t(it.First - 1)].Value;
        const double b = items[size_t(it.Second - 1)].Value;
        FuzzCheck(Same(it.Value, it.Op == 1 ? a + b : it.Op == 2 ? a - b : a * b));
    }
    return 0;
}
