// Binary file units: files opened under a unit number 0..99 for scripts
// that read or write raw data beside their plots. The unit table belongs to
// the process; opening and closing take the file-creation lock so that two
// threads cannot claim one unit at once, reads, writes and seeks on one unit
// must be serialised by the caller.
#include <climits>
#include <cstdio>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"

namespace {

constexpr int kUnits = 100;

// Per unit: 0 closed, else the open mode plus one (1 "rb", 2 "wb", 3 "ab").
unsigned char unit_mode[kUnits];
FILE *unit_stream[kUnits];

// The stream of an open unit, null for a bad or closed unit.
FILE *open_stream(int unit)
{
    if (unit < 0 || unit >= kUnits || unit_mode[unit] == 0) return nullptr;
    return unit_stream[unit];
}

} // namespace

extern "C" {

VXL_API int openfl(const char *file, int unit, int mode)
{
    PlotState *s = jqqlev(0, 3, "OPENFL");
    if (s == nullptr) return 1;
    if (unit < 0 || unit >= kUnits) {
        warni1(s, Warning::BadParameter, unit);
        return -1;
    }
    if (mode < 0 || mode > 2) {
        warni1(s, Warning::BadParameter, mode);
        return -1;
    }
    static const char *const modes[3] = {"rb", "wb", "ab"};
    int result;
    qqmutex(0);
    if (unit_mode[unit] != 0) {
        result = 2;
    } else if (file == nullptr || (unit_stream[unit] = std::fopen(file, modes[mode])) == nullptr) {
        result = 1;
    } else {
        unit_mode[unit] = static_cast<unsigned char>(mode + 1);
        result = 0;
    }
    qqmutex(1);
    return result;
}

VXL_API int closfl(int unit)
{
    PlotState *s = jqqlev(0, 3, "CLOSFL");
    if (s == nullptr) return 1;
    if (unit < 0 || unit >= kUnits) {
        warni1(s, Warning::BadParameter, unit);
        return -1;
    }
    qqmutex(0);
    FILE *f = open_stream(unit);
    unit_mode[unit] = 0;
    unit_stream[unit] = nullptr;
    qqmutex(1);
    if (f == nullptr) return -1;
    // A failed close may have lost buffered data: report it (the unit is
    // closed all the same).
    return std::fclose(f) == 0 ? 0 : -1;
}

VXL_API int readfl(int unit, unsigned char *buffer, int n)
{
    FILE *f = open_stream(unit);
    if (f == nullptr || n < 0 || (buffer == nullptr && n > 0)) return -1;
    if (n == 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(n), f));
}

VXL_API int writfl(int unit, const unsigned char *buffer, int n)
{
    FILE *f = open_stream(unit);
    if (f == nullptr || n < 0 || (buffer == nullptr && n > 0)) return -1;
    if (n == 0) return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(n), f));
}

VXL_API int skipfl(int unit, int n)
{
    FILE *f = open_stream(unit);
    if (f == nullptr) return -1;
    return std::fseek(f, n, SEEK_CUR) == 0 ? 0 : -1;
}

VXL_API int posifl(int unit, int n)
{
    FILE *f = open_stream(unit);
    if (f == nullptr) return -1;
    return std::fseek(f, n, SEEK_SET) == 0 ? 0 : -1;
}

VXL_API int tellfl(int unit)
{
    FILE *f = open_stream(unit);
    if (f == nullptr) return -1;
    const long pos = std::ftell(f);
    // Positions beyond the int32 range cannot be reported.
    return (pos < 0 || pos > INT_MAX) ? -1 : static_cast<int>(pos);
}

} // extern "C"
