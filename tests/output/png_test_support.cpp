/*
 * Supplies the image tests with an in-memory raster, runs of shell and Python code, whole-file
 * byte access and a PNG chunk splitter and assembler. A codec reaches a TestRaster only through
 * the callbacks that port() hands out, and these also count their calls. run_python writes its
 * code to a temporary script and passes the command to run_command, which tries the Python worker
 * first and a shell pipe second. png_chunks and png_assemble are inverses for well-formed files,
 * so a test can take a PNG apart, alter chunks and rebuild it.
 */
#include "output/png_test_support.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/capture.h"
#include "support/python_ref.h"

TestRaster::TestRaster(int w, int h, bool idx) : width(w), height(h), indexed(idx)
{
    px.assign(static_cast<size_t>(w) * h * (idx ? 1 : 3), 0);
    if (idx) {
        table.assign(256, 0);
        // Red rises, green falls and blue steps by 7 modulo 256, so each index has its own colour:
        // index 2 gives 0x02FD0E.
        for (int i = 0; i < 256; ++i) table[i] = (i << 16) | ((255 - i) << 8) | ((i * 7) & 0xFF);
    }
}

// Stores three bytes per pixel, so the raster must not be indexed: an indexed one holds a single
// byte per pixel.
void TestRaster::fill(uint8_t r, uint8_t g, uint8_t b)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = at(x, y);
            p[0] = r, p[1] = g, p[2] = b;
        }
}

namespace {

void raster_read(void *ctx, uint8_t *buf, int x, int y, int count, int rows, int rgb)
{
    auto *r = static_cast<TestRaster *>(ctx);
    // Counts calls, not rows, so a block read of many rows adds one.
    r->reads += 1;
    const int n = rows < 0 ? -rows : rows;
    for (int i = 0; i < n; ++i) {
        // A negative row count walks towards smaller y: y = 5 with rows = -3 delivers rows 5, 4
        // and 3.
        const int yy = rows < 0 ? y - i : y + i;
        for (int k = 0; k < count; ++k) {
            const uint8_t *p = r->at(x + k, yy);
            if (!r->indexed && rgb) {
                std::memcpy(buf, p, 3), buf += 3;
            } else if (r->indexed && !rgb) {
                *buf++ = *p;
            } else if (r->indexed) {
                const int32_t c = r->table[*p];
                *buf++ = static_cast<uint8_t>(c >> 16), *buf++ = static_cast<uint8_t>(c >> 8);
                *buf++ = static_cast<uint8_t>(c);
            } else {
                *buf++ = p[0];  // not used by the tests: index of an RGB pixel
            }
        }
    }
}

void raster_write(void *ctx, const uint8_t *rgb, int x, int y, int count)
{
    auto *r = static_cast<TestRaster *>(ctx);
    r->writes += 1;
    // The codec promises to stay inside; a breach fails loudly here.
    if (y < 0 || y >= r->height || x < 0 || count < 0 || x + count > r->width) {
        std::fprintf(stderr, "write outside the raster: %d %d %d\n", x, y, count);
        std::abort();
    }
    std::memcpy(r->at(x, y), rgb, static_cast<size_t>(count) * 3);
}

} // namespace

RasterPort TestRaster::port()
{
    // The port holds a bare pointer to this raster, which must outlive it and not be moved
    // meanwhile.
    RasterPort p;
    p.ctx = this;
    p.read = raster_read;
    p.write_rgb = raster_write;
    return p;
}

TestRaster f_picture()
{
    // The letter F differs from its mirror images and rotations, so a flipped or turned result
    // cannot pass as correct.
    static const char *rows[9] = {".......", ".#####.", ".#.....", ".#.....", ".####..",
                                  ".#.....", ".#.....", ".#.....", "......."};
    TestRaster r(7, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            uint8_t *p = r.at(x, y);
            const bool ink = rows[y][x] == '#';
            p[0] = ink ? 220 : 10;
            p[1] = ink ? 30 : 40;
            p[2] = ink ? 20 : 200;
        }
    return r;
}

std::string run_command(const std::string &cmd, int *rc)
{
    // A plain run of the test Python goes to the process's Python worker
    // (support/python_ref.h), which has the script's modules imported.
    std::string script;
    std::vector<std::string> args;
    // If the command does not split, or the worker does not serve it, control falls through to the
    // shell.
    if (split_python_command(cmd, script, args)) {
        PythonRun run = run_python_in_worker(script, args, true);
        if (run.served) {
            *rc = run.exit_code;
            return std::move(run.out);
        }
    }
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        *rc = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A child that did not exit normally, for example one killed by a signal, is reported as -1.
    const int st = pclose(p);
    *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string run_python(const std::string &code, const std::vector<std::string> &args, int *rc)
{
    const std::string dir = make_temp_dir();
    const std::string script = dir + "/snippet.py";
    {
        // The inner block closes the stream, which flushes the script to disk before Python opens
        // it.
        std::ofstream f(script);
        f << code;
    }
    std::string cmd = std::string(VEXLAR_TEST_PYTHON) + " " + script;
    // Single quotes keep spaces and shell characters literal, so an argument must not contain a
    // single quote itself.
    for (const auto &a : args) cmd += " '" + a + "'";
    std::string out = run_command(cmd, rc);
    std::error_code ec;
    // With the error code argument, a failed removal does not throw and the output is still
    // returned.
    std::filesystem::remove_all(dir, ec);
    return out;
}

bool have_program(const char *path) { return access(path, X_OK) == 0; }

bool have_pil()
{
    int rc = 0;
    run_command(std::string(VEXLAR_TEST_PYTHON) + " -c 'import PIL.Image'", &rc);
    return rc == 0;
}

std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

namespace {

uint32_t be32(const uint8_t *p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

void put_be32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

} // namespace

std::vector<PngChunk> png_chunks(const std::vector<uint8_t> &png)
{
    std::vector<PngChunk> out;
    // Skips the eight signature bytes without checking them.
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t len = be32(&png[pos]);
        // A chunk running past the end stops the walk; the complete chunks before it are still
        // returned.
        if (pos + 12 + len > png.size()) break;
        PngChunk c;
        c.type.assign(reinterpret_cast<const char *>(&png[pos + 4]), 4);
        c.data.assign(png.begin() + static_cast<long>(pos) + 8, png.begin() + static_cast<long>(pos + 8 + len));
        // The CRC covers type and data but not the length field; a mismatch is only recorded, and
        // the chunk is kept.
        c.crc_ok = be32(&png[pos + 8 + len]) == static_cast<uint32_t>(crc32(0, &png[pos + 4], len + 4));
        out.push_back(c);
        // The 12 bytes are length, type and CRC, four each: an IHDR with 13 data bytes moves pos
        // from 8 to 33.
        pos += 12 + len;
    }
    return out;
}

std::vector<uint8_t> png_assemble(const std::vector<PngChunk> &chunks)
{
    std::vector<uint8_t> out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    for (const PngChunk &c : chunks) {
        put_be32(out, static_cast<uint32_t>(c.data.size()));
        const size_t at = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        // The CRC is computed afresh from the type onwards, so edited chunks come out valid
        // whatever crc_ok says; the type must be four characters long.
        put_be32(out, static_cast<uint32_t>(crc32(0, &out[at], static_cast<uInt>(c.data.size() + 4))));
    }
    return out;
}
