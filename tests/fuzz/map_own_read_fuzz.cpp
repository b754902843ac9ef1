// libFuzzer target of the own map format reader: every input is read as a
// map file to its end; coordinates must come out within the ranges the
// format can hold. The input is then shaded as the continent file and as
// the map of Europe. Built by tests/fuzz/CMakeLists.txt with clang only; not
// part of the test suite.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "charts/map_readers.h"
#include "map_shading_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr) return 0;
    OwnReader r(f);
    int id = 0;
    double lon = 0, lat = 0;
    // Each item takes at least one value of the file.
    size_t items = 0;
    for (OwnReader::Item it; (it = r.next(&id, &lon, &lat)) != OwnReader::kEnd; ++items) {
        if (it == OwnReader::kPoint && (lon < -180 || lon > 2147483.647 - 180 || lat < -90)) std::abort();
        if (items > size / 4) std::abort();
    }
    if (r.next(&id, &lon, &lat) != OwnReader::kEnd) std::abort();
    std::fclose(f);
    static const char *const kContinents[] = {"ALL", "EURA", "LAND", "SEA", nullptr};
    drive_shading(data, size, "map1.dat", kContinents, false);
    static const char *const kNone[] = {nullptr};
    drive_shading(data, size, "map2.dat", kNone, true);
    return 0;
}
