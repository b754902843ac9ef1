// vexlar-setup [--yes] [--prefix DIR]      install the distribution beside
//                                          the program (or in the current
//                                          folder) below DIR
// vexlar-setup --uninstall [--yes] [--prefix DIR]
#include "setup/setup.h"

#include "platform/registry.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#ifdef VX_SETUP_TEST_CONFIG
namespace {

// VEXLAR_SETUP_TEST_SWAP="FOLDER=TARGET" (FOLDER relative to the prefix):
// just before the uninstall removes the first entry below FOLDER, the
// folder is moved aside to FOLDER.moved and a link to TARGET takes its
// name, as a writer of the prefix could do between a check and a removal.
void swap_folder_for_link(const std::string &prefix, const std::string &relative)
{
    static bool done = false;
    const char *v = std::getenv("VEXLAR_SETUP_TEST_SWAP");
    const char *eq = v != nullptr ? std::strchr(v, '=') : nullptr;
    if (done || eq == nullptr) return;
    const std::string folder(v, eq);
    if (relative.compare(0, folder.size() + 1, folder + "/") != 0) return;
    done = true;
    const std::string path = prefix + "/" + folder;
    if (::rename(path.c_str(), (path + ".moved").c_str()) != 0 || ::symlink(eq + 1, path.c_str()) != 0)
        std::perror("VEXLAR_SETUP_TEST_SWAP");
}

// VEXLAR_SETUP_TEST_STOP=N: the run (an install or an uninstall) is killed
// at its Nth step that changes the prefix or the registry store, as a user
// or a machine going down could stop it.
void stop_at_step(const char *)
{
    static long steps = 0;
    const char *v = std::getenv("VEXLAR_SETUP_TEST_STOP");
    if (v != nullptr && ++steps == std::atol(v)) {
        std::cout.flush();
        ::raise(SIGKILL);
    }
}

} // namespace
#endif

int main(int argc, char **argv)
{
    vx_setup::Run run;
    bool remove = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") == 0) {
            run.yes = true;
        } else if (std::strcmp(argv[i], "--uninstall") == 0) {
            remove = true;
        } else if (std::strcmp(argv[i], "--prefix") == 0 && i + 1 < argc) {
            const char *dir = argv[++i];
            if (std::strlen(dir) > static_cast<std::size_t>(vx_setup::kInstallDirBound) || *dir == '\0') {
                std::cout << "Vexlar Setup: Cannot create directory " << dir << "\n";
                return 1;
            }
            run.prefix_given = true;
            vx_setup::copy_bounded(run.install_dir, dir, vx_setup::kInstallDirBound);
        } else {
            std::cerr << "usage: vexlar-setup [--yes] [--prefix DIR] [--uninstall]\n";
            return 2;
        }
    }
#ifdef VX_SETUP_TEST_CONFIG
    if (const char *v = std::getenv("VEXLAR_SETUP_TEST_STRINGS")) run.extra_strings = std::atoi(v);
    if (const char *v = std::getenv("VEXLAR_SETUP_TEST_ITEMS")) run.extra_items = std::atoi(v);
    run.before_removal = swap_folder_for_link;
    run.at_step = stop_at_step;
    vx_registry_step = stop_at_step;
#endif
    const int rc = remove ? vx_setup::uninstall(run) : vx_setup::setup_main(run);
#ifdef VX_SETUP_TEST_CONFIG
    // Without /proc (a test of a run in a chroot) the sanitizers' leak check
    // at the end cannot run: it finds the process's threads there.
    if (::access("/proc/self", F_OK) != 0) {
        std::cout.flush();
        ::_exit(rc);
    }
#endif
    return rc;
}
