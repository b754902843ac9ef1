/*
 * Tries a list of system locales, then compiles one with localedef, and confirms the decimal
 * comma.
 */
#include "support/locale.h"

#include <clocale>
#include <cstdlib>

bool use_decimal_comma_locale(const std::string &dir)
{
    const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
    bool ok = false;
    for (const char *name : names)
        if (std::setlocale(LC_ALL, name) != nullptr) {
            ok = true;
            break;
        }
    if (!ok && !dir.empty()) {
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            // Must come before setlocale, which looks for the compiled locale in this directory.
            setenv("LOCPATH", dir.c_str(), 1);
            ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
    }
    return ok && std::localeconv()->decimal_point[0] == ',';
}
