// libFuzzer target of the FITS reader: every input is opened as a FITS
// file, each of its first HDUs is selected, keywords are looked up and the
// data are read. Built by tests/fuzz/CMakeLists.txt with clang only; not
// part of the test suite.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "kernel/state.h"
#include "output/codecs/fits.h"

// The public routines of the reader warn through these; the target calls
// the internal routines, which never do.
PlotState *jqqlev(int, int, const char *) { return nullptr; }
int jqqval(PlotState *, int, int, int) { return 1; }
void qqerror(PlotState *, int, const char *) {}
void warnin(PlotState *, int) {}

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static PlotState *s = static_cast<PlotState *>(std::calloc(1, sizeof(PlotState)));
    const int fd = memfd_create("fits", 0);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const int st = qqfits1(s, name.c_str());
    check(st >= -5 && st <= 0 && (st == -1) == (s->image_fits_file == nullptr));
    const char *keys[] = {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "XTENSION", "PCOUNT", "END", ""};
    for (int n = 1; n <= 4 && s->image_fits_file != nullptr; ++n) {
        const int kind = qqfits6(s, n);
        check(kind >= -5 && kind <= 3);
        for (const char *k : keys) {
            int iv = 0;
            double xv = 0;
            for (int kind_of = FITS_AS_INTEGER; kind_of <= FITS_AS_TYPE; ++kind_of) {
                const int r = qqfits3(s, k, kind_of, &iv, &xv);
                check(r >= -2 && r <= 0);
                if (r == 0 && kind_of == FITS_AS_TYPE) check(iv >= 0 && iv <= 9);
            }
            char text[6];
            const int r = qqfits5(s, k, text, sizeof text);
            check(r >= -4 && r <= 0 && r != -3);
        }
        const int bytes = qqfits4(s, nullptr, 0);
        check(bytes >= -2);
        if (bytes > 0 && bytes <= (1 << 20)) {
            std::vector<uint8_t> buf(static_cast<size_t>(bytes));
            const int got = qqfits4(s, buf.data(), bytes);
            check(got == bytes || got == -2);
        }
    }
    qqfits2(s);
    close(fd);
    return 0;
}
