// Handing a finished plot file to an external driver program (symfil).
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/paths.h"
#include "platform/spawn.h"

namespace {

// The command line of a driver (program and arguments joined by blanks)
// may hold at most this many characters; drivers read no more.
constexpr std::size_t kCommandMax = 255;

// Lower-case names of the built-in colour tables by colour_table_id; a user
// table goes by its keyword, "temp".
const char *colour_table_name(int32_t id)
{
    static const char *const names[] = {"smal", "rain", "spec", "grey", "rrai", "rspe", "rgre", "vga"};
    return (id >= 0 && id < 8) ? names[id] : "temp";
}

std::string first_four_upper(const char *text)
{
    char key[5] = {0};
    qqscpy(key, text, 4);
    upstr(key);
    return key;
}

} // namespace

extern "C" {

VXL_API int symfil(const char *device, const char *option)
{
    PlotState *s = jqqlev(0, 0, "symfil");
    if (s == nullptr) return -1;
    const DeviceOps *ops = vx_ops(s);
    if (ops->plot_file == PlotFile::None) return warnin(s, Warning::NoMetafile), -1;
    if (s->file_plot_state == 0) return warnin(s, Warning::OnlyAfterVxlfin), -1;
    if (s->file_plot_state == -1) return warnin(s, Warning::MetafileDeleted), -1;

    const std::string dev = first_four_upper(device);
    // NODE means KEEP; anything else but DELE is warned about and kept.
    const bool dele = jqqind(s, "KEEP+DELE+NODE", 3, option) == 2;

    if (dev == "NONE") {
        if (!dele) return 0;
        const int removed = vx_remove_file(s->file_plot_name) == 0 ? 0 : errno;
        if (vx_path_exists(s->file_plot_name))
            return vx_file_warning(s, Warning::FileError, s->file_plot_name, removed), -1;
        s->file_plot_state = -1;
        return 0;
    }

    // The driver program of the plot file's family; none for some.
    const char *program = ops->driver;
    if (program == nullptr) return warnin(s, Warning::IncompatibleFormat), -1;

    std::vector<std::string> args = {vx_native_path(s->file_plot_name), dev, dele ? "DELE" : "KEEP",
                                     colour_table_name(s->colour_table_id)};
    if (s->dev_background_mode == 2) args.emplace_back("REVERS");
    if (ops->driver_paper_options) {
        args.emplace_back("-Q");
        if (s->win_x11_mode == 0) args.emplace_back("-BS");
        else if (s->win_x11_mode == 1) args.emplace_back("-NB");
    }
    if (s->colour_table_file_saved == 1) args.push_back("V=" + vx_native_path(s->colour_table_file_name));

    // A line that the driver would see cut is refused rather than handed
    // over with a truncated file name.
    std::size_t length = std::strlen(program);
    for (const std::string &a : args) length += 1 + a.size();
    if (length > kCommandMax) return warnin(s, Warning::BadParameter), -1;

    const int status = vx_spawn_wait(program, args);
    // The driver deletes the file for DELE; believe it only when it succeeded.
    if (dele && status == 0) s->file_plot_state = -1;
    return status;
}

} // extern "C"
