// libFuzzer target of the TIFF reader (tests/fuzz/codec_fuzz.h). Built by
// tests/fuzz/CMakeLists.txt with clang only; not part of the test suite.
#include "output/codecs/tiff.h"
#include "tests/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return codec_fuzz::run(vx_tiff_decode, data, size);
}
