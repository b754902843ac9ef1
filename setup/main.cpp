// vexlar-setup [--yes] [--prefix DIR]      install the distribution in the
//                                          current folder below DIR
// vexlar-setup --uninstall [--yes] [--prefix DIR]
#include "setup/setup.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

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
#endif
    return remove ? vx_setup::uninstall(run) : vx_setup::setup_main(run);
}
