// Test pictures for the image codecs: a plain pixel buffer behind a
// RasterPort, the asymmetric "F" picture, and a runner for the reference
// tools (PIL through python3, pngcheck).
#ifndef VEXLAR_TESTS_OUTPUT_PNG_TEST_SUPPORT_H
#define VEXLAR_TESTS_OUTPUT_PNG_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "output/codecs/loaded_image.h"

// A picture of R, G, B pixels (or of colour indexes with a colour table),
// rows top first.
struct TestRaster {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> px;        // 3 bytes (RGB) or 1 byte (index) per pixel
    std::vector<int32_t> table;     // indexed: 256 packed 0xRRGGBB entries
    int reads = 0;                  // number of read calls
    int writes = 0;                 // number of write calls

    TestRaster(int w, int h, bool idx = false);
    uint8_t *at(int x, int y) { return px.data() + (static_cast<size_t>(y) * width + x) * (indexed ? 1 : 3); }
    void fill(uint8_t r, uint8_t g, uint8_t b);
    RasterPort port();
};

// Red "F" on blue, 7 x 9: no symmetry, so flipped rows or swapped channels
// show at once.
TestRaster f_picture();

// Run a python3 snippet (argv[1..] = args) and return its standard output;
// exit status in *rc.
std::string run_python(const std::string &code, const std::vector<std::string> &args, int *rc);
// Run a command line and return its output (stdout and stderr); exit status
// in *rc (-1 when a signal ended it). A plain run of the test Python (see
// split_python_command) runs in the Python worker.
std::string run_command(const std::string &cmd, int *rc);
bool have_program(const char *path);
bool have_pil();

// The chunks of a PNG (CRCs checked with zlib's crc32), and a PNG put
// together again from chunks with fresh CRCs.
struct PngChunk {
    std::string type;
    std::vector<uint8_t> data;
    bool crc_ok = false;
};
std::vector<PngChunk> png_chunks(const std::vector<uint8_t> &png);
std::vector<uint8_t> png_assemble(const std::vector<PngChunk> &chunks);

std::vector<uint8_t> read_bytes(const std::string &path);
void write_bytes(const std::string &path, const std::vector<uint8_t> &data);

#endif
