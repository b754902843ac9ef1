// The setup program's expander of LZ-compressed (SZDD) files: whatever the
// header promises and however the data end, it reads and writes only inside
// its buffers, and what it accepts is exactly the promised length.
#include "setup/szdd.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> out;
    const bool ok = vx_setup::szdd_expand(data, size, &out);
    if (ok && size >= vx_setup::kSzddHeaderSize) {
        const std::size_t promised = data[10] | data[11] << 8 | data[12] << 16 | static_cast<std::size_t>(data[13]) << 24;
        if (out.size() != promised) std::abort();
    }
    return 0;
}
