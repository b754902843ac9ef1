// libFuzzer target of the MAPG text reader: every input is read line by
// line; numbers come out finite and no line is longer than the reader's
// buffer. Built by tests/fuzz/CMakeLists.txt with clang only; not part of
// the test suite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "charts/map_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "r");
    if (f == nullptr) return 0;
    MapgReader r(f);
    double lon = 0, lat = 0;
    size_t items = 0;
    for (MapgReader::Item it; (it = r.next(&lon, &lat)) != MapgReader::kEnd; ++items) {
        if (it == MapgReader::kPoint && (!std::isfinite(lon) || !std::isfinite(lat))) std::abort();
        // Each item takes at least the line feed that ends its line.
        if (items > size) std::abort();
    }
    std::fclose(f);
    return 0;
}
