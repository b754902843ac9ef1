// BDF bitmap fonts on the memory raster and the screens: the per-thread
// cache of the twelve font files, their widths, and the glyph renderer.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/files.h"
#include "kernel/hardware_fonts.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "output/raster/bdf_fonts.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_core.h"
#include "platform/paths.h"

namespace {

constexpr int kWidthEntries = 233;  // codes 32..264
// The glyph drawn for a code the font lacks.
constexpr int kFallbackGlyph = 32;

// The file of each cache slot: four sizes of each family.
const char *const kSlotFiles[kBdfSlots] = {
    "complx10", "complx12", "complx14", "complx18",  // COMP
    "simplx8",  "simplx10", "simplx12", "simplx14",  // SIMP
    "helve10",  "helve12",  "helve14",  "helve18",   // HELV
};

int slot_for(int family, int size)
{
    if (family == BDF_SIMP) return 4 + (size <= 8 ? 0 : size <= 10 ? 1 : size <= 12 ? 2 : 3);
    const int base = family == BDF_HELV ? 8 : 0;
    return base + (size <= 10 ? 0 : size <= 12 ? 1 : size <= 16 ? 2 : 3);
}

// Loads the file of a slot; the font or null with *status 1 or 2.
BdfFont *load_slot(PlotState *s, int slot, int *status)
{
    auto *font = static_cast<BdfFont *>(std::calloc(1, sizeof(BdfFont)));
    if (font == nullptr) {
        *status = BDF_NO_MEMORY;
        return nullptr;
    }
    char dir[300];
    vx_data_directory(s, dir, 256);
    char path[400];
    qqscpy(path, dir, 300);
    qqscat(path, "/fonts/", 320);
    qqscat(path, kSlotFiles[slot], 340);
    qqscat(path, ".bdf", 350);
    FILE *f = vx_fopen(path, "r");
    if (f == nullptr) {
        std::free(font);
        *status = BDF_BAD_FILE;
        return nullptr;
    }
    *status = vx_bdf_read(f, font);
    std::fclose(f);
    if (*status != BDF_OK) {
        std::free(font);
        return nullptr;
    }
    return font;
}

int16_t tenths(int advance)
{
    const long v = 10L * advance;
    return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// The pixel of a glyph's bit: rounded to the nearest pixel on both sides of
// the base line alike.
int snap(double v)
{
    const double r = std::floor(v + 0.5);
    return r > 1e9 ? 1000000000 : r < -1e9 ? -1000000000 : static_cast<int>(r);
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits and other characters draw nothing
}

// Where the set bits of a glyph go.
struct GlyphTarget {
    PlotState *s;
    WindowRecord *r;
    bool raster;
    RasterBox clip;
    RasterInk ink;

    void put(int64_t x, int64_t y) const
    {
        if (!clip.contains(x, y)) return;
        if (raster)
            raster_put(r, ink, static_cast<int>(x), static_cast<int>(y));
        else if (const auto pixel = vx_ops(s)->pixel)
            pixel(s, static_cast<int>(x), static_cast<int>(y), r->dev_colour_value);
    }
};

} // namespace

void vx_bdf_free_cache(WindowRecord *r)
{
    if (r == nullptr) return;
    for (int i = 0; i < kBdfSlots; ++i) {
        if (r->font_bdf_cache[i] != nullptr) {
            vx_bdf_clear(r->font_bdf_cache[i]);
            std::free(r->font_bdf_cache[i]);
        }
        r->font_bdf_cache[i] = nullptr;
        r->font_bdf_loaded[i] = 0;
    }
    r->font_bdf_current = nullptr;
}

void qqbdf1(PlotState *s, int family, int size, int16_t *widths, int *status)
{
    *status = BDF_OK;
    WindowRecord *r = vx_window_record(s);
    r->dev_font_kind = 3;
    const int slot = slot_for(family, size);
    if (r->font_bdf_loaded[slot] == 0 || r->font_bdf_cache[slot] == nullptr) {
        BdfFont *font = load_slot(s, slot, status);
        if (font == nullptr) return;
        r->font_bdf_cache[slot] = font;
        r->font_bdf_loaded[slot] = 1;
    }
    const BdfFont *font = r->font_bdf_cache[slot];
    r->font_bdf_current = r->font_bdf_cache[slot];
    // BDF fonts receive the library's codes mapped, whatever the coding.
    for (int i = 0; i < kWidthEntries; ++i) {
        const BdfGlyph *g = vx_bdf_glyph(font, qqGetCodingISO(32 + i, 0, 2));
        widths[i] = g != nullptr ? tenths(g->advance_x) : 0;
    }
}

void qqbdf2(PlotState *s, int code, int x, int y, double angle, int device)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->font_bdf_current == nullptr) return;
    const BdfFont *font = r->font_bdf_current;
    const BdfGlyph *g = vx_bdf_glyph(font, qqGetCodingISO(code, 0, 2));
    if (g == nullptr && font->glyph_count > kFallbackGlyph) g = &font->glyphs[kFallbackGlyph];
    if (g == nullptr || g->bitmap == nullptr) return;

    GlyphTarget target{s, r, !vx_ops_of(s, device)->screen, {}, {}};
    if (target.raster) {
        if (!raster_ready(r)) return;
        qqFlushBuffer(r, 0);
        target.clip = raster_clip(r);
        target.ink = raster_current_ink(r);
    } else {
        target.clip = {r->dev_clip_rect[0], r->dev_clip_rect[1], r->dev_clip_rect[2], r->dev_clip_rect[3]};
    }
    double sn = 0.0, cs = 1.0;
    if (angle == 90.0) {
        sn = 1.0;
        cs = 0.0;
    } else if (angle != 0.0) {
        const double a = angle * 3.1415927 / 180.0;
        sn = std::sin(a);
        cs = std::cos(a);
    }
    int c = g->x_offset;
    int row = g->y_offset + g->height - 1;
    for (const char *p = g->bitmap; *p != '\0'; ++p) {
        if (*p == '\n') {
            c = g->x_offset;
            --row;
            continue;
        }
        const int v = hex_value(*p);
        if (v < 0) continue;
        for (int j = 0; j < 4; ++j) {
            if ((v & (8 >> j)) == 0) continue;
            const double col = c + j;
            target.put(int64_t{x} + snap(col * cs - row * sn), int64_t{y} - snap(row * cs + col * sn));
        }
        c += 4;
    }
}

namespace {

// The kernel's font table reaches the BDF fonts here.
void load_bitmap_font(PlotState *s, const char *, int family, int size, int16_t *widths, int *status)
{
    qqbdf1(s, family, size, widths, status);
}

void draw_bitmap_glyph(PlotState *s, int code, int x, int y, double angle) { qqbdf2(s, code, x, y, angle, s->dev_code); }

constexpr HardwareFontOps kBitmapFonts{
    .load = load_bitmap_font,
    .draw = draw_bitmap_glyph,
    .release = vx_bdf_free_cache,
};

const bool g_font_registered = vx_register_font_kind(FONTS_BITMAP, &kBitmapFonts);

} // namespace
