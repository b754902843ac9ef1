// A C locale with a decimal comma for the tests that prove the library
// reads and writes numbers without the locale.
#ifndef VEXLAR_TESTS_SUPPORT_LOCALE_H
#define VEXLAR_TESTS_SUPPORT_LOCALE_H

#include <string>

// Put a locale with a decimal comma in force (LC_ALL): one of the system,
// else one compiled by localedef into dir. False when neither is possible
// or the locale does not use a comma.
bool use_decimal_comma_locale(const std::string &dir);

#endif
