// Shared pieces of the BMP, GIF and TIFF tests: fixtures made at test time
// by a script with the expected pixels beside them, decoding from memory,
// and the damaged-file sweep every reader must survive.
#ifndef VEXLAR_TESTS_OUTPUT_CODECS_CODEC_TEST_SUPPORT_H
#define VEXLAR_TESTS_OUTPUT_CODECS_CODEC_TEST_SUPPORT_H

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "output/codecs/image_codec.h"

// The fixtures of one script (tests/output/codecs/NAME_fixtures.py OUTDIR), made
// once per test run in one directory and removed at the end. Each fixture
// NAME.EXT has NAME.exp beside it: "W H\n" and W*H*3 bytes R G B.
class CodecFixtures {
public:
    CodecFixtures(const char *script, const char *extension) : script_(script), extension_(extension) {}
    ~CodecFixtures();
    // Make them (once); false when PIL or the script's tools are missing.
    bool ensure();
    std::vector<std::string> names() const;
    std::string path(const std::string &name) const { return dir_ + "/" + name + "." + extension_; }
    // The expected picture of a fixture; false when the .exp is unreadable.
    bool expected(const std::string &name, int *width, int *height, std::vector<uint8_t> *rgb) const;
    const std::string &dir() const { return dir_; }

private:
    std::string script_, extension_, dir_;
    bool made_ = false, tried_ = false;
};

// Decode bytes in load mode: status, and the picture when it succeeded.
struct Decoded {
    int status = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
Decoded decode_bytes(ImageDecodeFn decode, const std::vector<uint8_t> &bytes);

// Every fixture decodes (load mode) to its expected picture, and plot mode
// draws the same rows at an offset into a larger picture; the names in
// required must be among the fixtures. Reported through gtest.
void expect_fixtures_decode(const CodecFixtures &fixtures, ImageDecodeFn decode,
                            const std::vector<std::string> &required);

// Feed every prefix of file (up to max_prefixes of them, evenly spread) and
// a run of seeded byte corruptions to decode, in load and plot mode. Every
// status must be in allowed; load and plot mode must agree; rows are drawn
// into a small picture that aborts on a write outside it. Returns a
// description of the first breach, or "" when there is none.
std::string damage_sweep(ImageDecodeFn decode, const std::vector<uint8_t> &file, const std::set<int> &allowed,
                         int corruptions = 400);

#endif
