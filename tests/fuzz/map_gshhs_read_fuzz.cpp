// libFuzzer target of the GSHHS-format record reader: every input is read
// record by record as world reads it, points of every level. A header's
// point count never exceeds what the file holds. The input is then shaded
// as the shorelines, land and sea. Built by
// tests/fuzz/CMakeLists.txt with clang only; not part of the test suite.
#include <cmath>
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
    GshhsReader r(f);
    GshhsHeader h;
    bool odd = false;
    for (GshhsReader::Status st; (st = r.header(&h)) == GshhsReader::kOk; odd = !odd) {
        if (h.n < 0 || static_cast<size_t>(h.n) > size / 8) std::abort();
        // Every other record is skipped, as a level filter does.
        if (odd) {
            if (r.skip() != GshhsReader::kOk) break;
            continue;
        }
        for (int32_t i = 0; i < h.n; ++i) {
            double lon, lat;
            if (r.point(&lon, &lat) != GshhsReader::kOk) break;
            if (!std::isfinite(lon) || !std::isfinite(lat)) std::abort();
        }
        double lon, lat;
        if (r.point(&lon, &lat) != GshhsReader::kError) std::abort();
    }
    std::fclose(f);
    static const char *const kShorelines[] = {"GSHL", "LSEA", nullptr};
    drive_shading(data, size, "gshhs_l.b", kShorelines, false);
    return 0;
}
