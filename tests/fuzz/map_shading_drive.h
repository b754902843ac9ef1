// The map readers' fuzz targets also draw each input through the shading
// routines: the input becomes a map file of a data folder of the run's own,
// and shdmap and shdeur read it inside a small map plot on the text
// metafile. The warnings go to /dev/null. The data folder is the process's
// scratch folder, which goes when the process ends.
#ifndef VEXLAR_TESTS_FUZZ_MAP_SHADING_DRIVE_H
#define VEXLAR_TESTS_FUZZ_MAP_SHADING_DRIVE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "scratch_folder.h"
#include "vexlar.h"

inline const std::string &shading_folder()
{
    static const std::string folder = [] {
        const std::string f = vx_fuzz::scratch_folder("vexlar-map-fuzz-");
        if (mkdir((f + "/map").c_str(), 0755) != 0) std::abort();
        setenv("VEXLAR", f.c_str(), 1);
        // The warnings of the library would drown the fuzzer's own report.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
        return f;
    }();
    return folder;
}

// Writes data as the map file `name` and runs the keywords of shdmap (and,
// with regional, shdeur for every polygon) on a linear and a Hammer map.
inline void drive_shading(const uint8_t *data, size_t size, const char *name, const char *const *keywords,
                          bool regional)
{
    const std::string &folder = shading_folder();
    FILE *f = std::fopen((folder + "/map/" + name).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    metafl("VXMF");
    setfil((folder + "/plot.met").c_str());
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    for (const char *projection : {"CYLI", "HAMM"}) {
        projct(projection);
        grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0);
        shdpat(16);
        for (const char *const *k = keywords; *k != nullptr; ++k) shdmap(*k);
        if (regional) {
            const int ids[2] = {0, 15};
            const long patterns[2] = {16, 45120};
            const int colours[2] = {3, 4};
            shdeur(ids, patterns, colours, 2);
        }
        endgrf();
    }
    vxlfin();
}

#endif
