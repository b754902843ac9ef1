/*
 * Tries the environment text first and falls back to the system clock when that is missing or
 * malformed.
 */
#include "kernel/clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool fixed_time(std::tm *out)
{
    const char *text = std::getenv("VEXLAR_FIXED_TIME");
    // The scan's widths are only maxima and it ignores trailing text, so the length check rejects
    // 2024-1-2T03:04:05.
    if (text == nullptr || std::strlen(text) != 19) return false;
    int year, month, day, hour, minute, second;
    char t;
    if (std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d", &year, &month, &day, &t, &hour, &minute, &second) != 7)
        return false;
    if (t != 'T' || !in(month, 1, 12) || !in(day, 1, 31) || !in(hour, 0, 23) || !in(minute, 0, 59) ||
        !in(second, 0, 60))
        return false;
    *out = std::tm{};
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
    // Negative means it is unknown whether daylight saving applies.
    out->tm_isdst = -1;
    return true;
}

} // namespace

void vx_clock_now(std::tm *out)
{
    if (fixed_time(out)) return;
    const std::time_t now = std::time(nullptr);
    // A failed conversion gives the caller zeroed fields, not indeterminate ones.
    if (localtime_r(&now, out) == nullptr) *out = std::tm{};
}
