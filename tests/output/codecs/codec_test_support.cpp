/*
 * Runs image decoders over fixture files and over deliberately damaged bytes, and compares what
 * comes back. A script writes the fixtures into a temporary directory, so ensure() has to succeed
 * before names() or expected() can read from it. Both checks call a decoder in two ways: with no
 * port and an image pointer it loads a picture, with a port and no image pointer it draws into a
 * raster. Fixture checks report through gtest, while the damage sweep stops at its first breach
 * and hands back a description.
 */
#include "output/codecs/codec_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "output/png_test_support.h"
#include "support/capture.h"

CodecFixtures::~CodecFixtures()
{
    // The directory name stays empty until ensure() gets past its tool check. The error_code
    // overload keeps a failed removal from throwing out of a destructor.
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool CodecFixtures::ensure()
{
    if (tried_) return made_;
    // Set before any work, so a missing tool or a failed script is remembered and later calls
    // return false without trying again.
    tried_ = true;
    if (!have_pil() || !have_program("/usr/bin/convert")) return false;
    dir_ = make_lasting_temp_dir();
    int rc = 0;
    const std::string out = run_command(std::string(VEXLAR_TEST_PYTHON) + " " + VEXLAR_SOURCE_DIR +
                                            "/tests/output/codecs/" + script_ + " '" + dir_ + "' 2>&1",
                                        &rc);
    if (rc != 0) std::fprintf(stderr, "%s failed:\n%s\n", script_.c_str(), out.c_str());
    made_ = rc == 0;
    return made_;
}

std::vector<std::string> CodecFixtures::names() const
{
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(dir_))
        if (e.path().extension() == ".exp") out.push_back(e.path().stem().string());
    // Directory iteration has no specified order; sorting makes the fixtures run in the same order
    // each time.
    std::sort(out.begin(), out.end());
    return out;
}

bool CodecFixtures::expected(const std::string &name, int *width, int *height, std::vector<uint8_t> *rgb) const
{
    const std::vector<uint8_t> bytes = read_bytes(dir_ + "/" + name + ".exp");
    // Only the first newline ends the header; later bytes of that value are pixel data. A header
    // of "2 1" must be followed by exactly 6 bytes.
    const auto nl = std::find(bytes.begin(), bytes.end(), '\n');
    if (nl == bytes.end()) return false;
    const std::string head(bytes.begin(), nl);
    if (std::sscanf(head.c_str(), "%d %d", width, height) != 2) return false;
    rgb->assign(nl + 1, bytes.end());
    return rgb->size() == static_cast<size_t>(*width) * *height * 3;
}

Decoded decode_bytes(ImageDecodeFn decode, const std::vector<uint8_t> &bytes)
{
    Decoded d;
    ImageSource src = vx_memory_source(bytes.data(), bytes.size());
    LoadedImage *img = nullptr;
    d.status = decode(src, nullptr, 0, 0, 0, 0, &img);
    if (img != nullptr) {
        d.width = img->width;
        d.height = img->height;
        // The pixels are copied out here because the image is freed just below.
        d.rgb.assign(img->rgb, img->rgb + static_cast<size_t>(img->width) * img->height * 3);
        vx_loaded_image_free(img);
    }
    return d;
}

void expect_fixtures_decode(const CodecFixtures &fixtures, ImageDecodeFn decode,
                            const std::vector<std::string> &required)
{
    const std::vector<std::string> names = fixtures.names();
    // The loop further down covers only the files found, so a fixture the script failed to write
    // would go unnoticed without this check.
    for (const std::string &want : required)
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    for (const std::string &name : names) {
        int w = 0, h = 0;
        std::vector<uint8_t> want;
        ASSERT_TRUE(fixtures.expected(name, &w, &h, &want)) << name;
        const std::vector<uint8_t> file = read_bytes(fixtures.path(name));
        const Decoded d = decode_bytes(decode, file);
        ASSERT_EQ(d.status, CODEC_OK) << name;
        EXPECT_EQ(d.width, w) << name;
        EXPECT_EQ(d.height, h) << name;
        size_t first_bad = 0;
        while (first_bad < want.size() && first_bad < d.rgb.size() && want[first_bad] == d.rgb[first_bad]) ++first_bad;
        EXPECT_TRUE(d.rgb == want) << name << ": first difference at byte " << first_bad;
        // Plot mode draws the same rows, clipped to the target.
        TestRaster plot(w + 4, h + 2);
        const RasterPort port = plot.port();
        ImageSource src = vx_memory_source(file.data(), file.size());
        ASSERT_EQ(decode(src, &port, w + 4, h + 2, 3, 1, nullptr), CODEC_OK) << name;
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(plot.at(3, y + 1), want.data() + static_cast<size_t>(y) * w * 3,
                                     static_cast<size_t>(w) * 3))
                << name << " row " << y;
    }
}

namespace {

std::string check_one(ImageDecodeFn decode, const std::vector<uint8_t> &bytes, const std::set<int> &allowed,
                      const char *what, size_t at)
{
    // Only the status and whether a picture came back matter here: copying
    // the pixels out (decode_bytes) would cost a copy of every damaged
    // header's picture, up to the size cap, for each of the ~1,000 files.
    Decoded d;
    bool has_picture = false;
    {
        ImageSource load = vx_memory_source(bytes.data(), bytes.size());
        LoadedImage *img = nullptr;
        d.status = decode(load, nullptr, 0, 0, 0, 0, &img);
        if (img != nullptr) {
            has_picture = img->rgb != nullptr && img->width > 0 && img->height > 0;
            vx_loaded_image_free(img);
        }
    }
    if (allowed.count(d.status) == 0)
        return std::string(what) + " " + std::to_string(at) + ": status " + std::to_string(d.status);
    if ((d.status == CODEC_OK) != has_picture)
        return std::string(what) + " " + std::to_string(at) + ": picture and status disagree";
    TestRaster picture(24, 16);
    const RasterPort port = picture.port();
    ImageSource src = vx_memory_source(bytes.data(), bytes.size());
    // The offsets run from -3 to 3 across and -2 to 2 down, so clipping at the left and top edges
    // is exercised too; at = 10 gives (0, -2).
    const int ps = decode(src, &port, 24, 16, static_cast<int>(at % 7) - 3, static_cast<int>(at % 5) - 2, nullptr);
    if (ps != d.status)
        return std::string(what) + " " + std::to_string(at) + ": plot mode " + std::to_string(ps) + ", load mode " +
               std::to_string(d.status);
    return "";
}

} // namespace

std::string damage_sweep(ImageDecodeFn decode, const std::vector<uint8_t> &file, const std::set<int> &allowed,
                         int corruptions)
{
    // A file of 3000 bytes is cut at every 5th length, giving 600 prefixes; below 1200 bytes every
    // length is tried. The uncut file is not among them.
    const size_t step = std::max<size_t>(1, file.size() / 600);
    for (size_t n = 0; n < file.size(); n += step) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
        if (std::string e = check_one(decode, cut, allowed, "prefix", n); !e.empty()) return e;
    }
    // The fixed seed makes corruption k the same bytes on every run, so the number in a breach
    // message is enough to reproduce it.
    std::mt19937 rng(1234);
    for (int k = 0; k < corruptions && !file.empty(); ++k) {
        std::vector<uint8_t> bad = file;
        // One to four bytes are overwritten, with 0xFF about a third of the time. Positions may
        // repeat and a new value may equal the old one, so a copy can come out unchanged and the
        // status of the intact file must be allowed as well.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int j = 0; j < flips; ++j) {
            const size_t at = rng() % bad.size();
            bad[at] = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
        }
        if (std::string e = check_one(decode, bad, allowed, "corruption", static_cast<size_t>(k)); !e.empty())
            return e;
    }
    return "";
}
