/*
 * Draws through the library into a metafile in a temporary directory, reads the file back and
 * converts its points to plot coordinates. The body runs through run_in_process, so the library is
 * fresh and the caller's working directory is in force again when the file is read.
 */
#include "support/meta_plot.h"

#include <cstdio>
#include <unistd.h>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "vexlar.h"

MetaDrawing draw_on_vxmeta(const std::function<void(PlotState *)> &body)
{
    MetaDrawing d;
    const std::string dir = make_temp_dir();
    const ChildResult r = run_in_process([&] {
        if (chdir(dir.c_str()) != 0) return 2;
        metafl("VXMF");
        vxlini();
        errmod("PROTOCOL", "OFF");
        body(qqgglb());
        vxlfin();
        return 0;
    });
    d.out = r.out;
    const std::string path = dir + "/vexlar.met";
    VxMeta meta;
    if (r.exit_code != 0) {
        d.error = "plot ended with " + std::to_string(r.exit_code) + " (signal " + std::to_string(r.signal) + ")";
    } else if (read_vxmeta(path, &meta, &d.error)) {
        d.ok = true;
        for (MetaPolyline &pl : meta.polylines) {
            for (MetaPoint &p : pl.points) p = vxmeta_to_plot(p, 2969, 2099);
        }
        d.polylines = std::move(meta.polylines);
        d.colours = std::move(meta.colours);
    }
    // rmdir takes empty directories only, so the file goes first.
    std::remove(path.c_str());
    rmdir(dir.c_str());
    return d;
}
