// libFuzzer target of the BMP reader (tests/fuzz/codec_fuzz.h). Built by
// tests/fuzz/CMakeLists.txt with clang only; not part of the test suite.
#include "output/codecs/bmp.h"
#include "tests/fuzz/codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return codec_fuzz::run(vx_bmp_decode, data, size);
}
