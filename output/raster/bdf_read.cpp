// The BDF reader (see output/raster/bdf_fonts.h).
#include <cstdlib>
#include <cstring>

#include "kernel/strings.h"
#include "output/raster/bdf_fonts.h"

namespace {

// Turns the text of a BDF font into an array of glyph records and looks glyphs up by code.
// vx_bdf_read feeds the file line by line to a Reader, whose state says which glyph is being
// filled and whether lines are hex rows or keyword records. The CHARS record must come first,
// since it allocates the array that the glyph records write to. The first status other than BDF_OK
// stops the loop, and the font is then cleared, so callers get a whole font or an empty one.
bool starts(const char *line, const char *keyword) { return std::strncmp(line, keyword, std::strlen(keyword)) == 0; }

// Both ends count, so -4096 and 4096 pass and 4097 does not.
bool in_extent(int v) { return v >= -kBdfMaxExtent && v <= kBdfMaxExtent; }

// Reads one line of at most kBdfLine characters into line (kBdfLine + 1
// bytes), cut at the first line feed or carriage return. The rest of a
// longer line is skipped. False at the end of the file.
bool read_line(FILE *f, char *line)
{
    if (std::fgets(line, kBdfLine + 1, f) == nullptr) return false;
    const std::size_t n = std::strlen(line);
    const bool whole = n > 0 && line[n - 1] == '\n';
    // No line feed in the buffer means the line was cut at 511 characters, or the file ended
    // without one. Only the first case has a rest to skip; otherwise that rest would be read as a
    // record of its own.
    if (!whole && !std::feof(f)) {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    line[std::strcspn(line, "\r\n")] = '\0';
    return true;
}

struct Reader {
    BdfFont *font;
    // Moved on by ENDCHAR alone, also past the count, where glyph() gives null.
    int current = 0;            // glyph the per-glyph records go to
    bool collecting = false;
    char rows[kBdfRowText + 1] = {};
    int fill = 0;

    BdfGlyph *glyph() { return font->glyphs != nullptr && current < font->glyph_count ? &font->glyphs[current] : nullptr; }

    void add_row(const char *line)
    {
        // Rows beyond the text limit are dropped; a row never ends half.
        const int n = static_cast<int>(std::strlen(line));
        // The count includes the line feed, and the terminator has the one byte beyond
        // kBdfRowText. Rows of 4 digits take 5 bytes: 204 of them fill 1020, and the next would
        // need 1025 and is dropped.
        if (fill + n + 1 > kBdfRowText) return;
        std::memcpy(rows + fill, line, static_cast<std::size_t>(n));
        fill += n;
        rows[fill++] = '\n';
        rows[fill] = '\0';
    }

    int end_char()
    {
        collecting = false;
        if (BdfGlyph *g = glyph()) {
            // The copy takes the terminator along, because qqbdf2 walks the bitmap until it meets
            // the null character. The font owns the copy and vx_bdf_clear frees it.
            g->bitmap = static_cast<char *>(std::malloc(static_cast<std::size_t>(fill) + 1));
            if (g->bitmap == nullptr) return BDF_NO_MEMORY;
            std::memcpy(g->bitmap, rows, static_cast<std::size_t>(fill) + 1);
        }
        ++current;
        return BDF_OK;
    }

    int chars(const char *line)
    {
        // One count only, before any glyph.
        if (font->glyphs != nullptr) return BDF_BAD_FILE;
        const int n = qqgint(line, 2);
        if (n < 1 || n > kBdfMaxGlyphs) return BDF_BAD_FILE;
        font->glyphs = static_cast<BdfGlyph *>(std::calloc(static_cast<std::size_t>(n), sizeof(BdfGlyph)));
        if (font->glyphs == nullptr) return BDF_NO_MEMORY;
        font->glyph_count = n;
        // The zeroed records would otherwise answer to code 0 before their ENCODING is read.
        for (int i = 0; i < n; ++i) font->glyphs[i].code = -1;
        return BDF_OK;
    }

    int line(const char *text)
    {
        // Between BITMAP and ENDCHAR each line is taken as row text, even one that begins with
        // another keyword, so this test must come before the keyword tests.
        if (collecting) {
            if (starts(text, "ENDCHAR")) return end_char();
            add_row(text);
            return BDF_OK;
        }
        if (starts(text, "COMMENT") || starts(text, "STARTFONT") || starts(text, "FONT ")) return BDF_OK;
        if (starts(text, "SIZE ")) {
            font->point_size = qqgint(text, 2);
            font->x_resolution = qqgint(text, 3);
            font->y_resolution = qqgint(text, 4);
            return BDF_OK;
        }
        if (starts(text, "FONTBOUNDINGBOX")) {
            font->box_width = qqgint(text, 2);
            font->box_height = qqgint(text, 3);
            font->box_x_offset = qqgint(text, 4);
            font->box_y_offset = qqgint(text, 5);
            return BDF_OK;
        }
        if (starts(text, "CHARS ")) return chars(text);
        const bool glyph_record = starts(text, "BITMAP") || starts(text, "ENDCHAR") || starts(text, "ENCODING ") ||
                                  starts(text, "DWIDTH ") || starts(text, "BBX ");
        if (!glyph_record) return BDF_OK;
        // Glyph records need the glyph array of "CHARS".
        if (font->glyphs == nullptr) return BDF_BAD_FILE;
        if (starts(text, "BITMAP")) {
            collecting = true;
            fill = 0;
            rows[0] = '\0';
            return BDF_OK;
        }
        if (starts(text, "ENDCHAR")) return end_char();
        BdfGlyph *g = glyph();
        if (g == nullptr) return BDF_OK;  // beyond the count: not stored
        if (starts(text, "ENCODING ")) {
            g->code = qqgint(text, 2);
        } else if (starts(text, "DWIDTH ")) {
            g->advance_x = qqgint(text, 2);
            g->advance_y = qqgint(text, 3);
            // The values are already stored here, but the bad status makes vx_bdf_read clear the
            // font.
            if (!in_extent(g->advance_x) || !in_extent(g->advance_y)) return BDF_BAD_FILE;
        } else {
            g->width = qqgint(text, 2);
            g->height = qqgint(text, 3);
            g->x_offset = qqgint(text, 4);
            g->y_offset = qqgint(text, 5);
            // Width and height run from 0 to 4096; the offsets may also be negative, as for a
            // glyph that reaches below the base line.
            if (g->width < 0 || g->height < 0 || !in_extent(g->width) || !in_extent(g->height) ||
                !in_extent(g->x_offset) || !in_extent(g->y_offset))
                return BDF_BAD_FILE;
        }
        return BDF_OK;
    }
};

} // namespace

void vx_bdf_clear(BdfFont *font)
{
    if (font == nullptr) return;
    // Glyphs without rows hold null, which free accepts. The reset afterwards makes a second call
    // harmless.
    if (font->glyphs != nullptr)
        for (int i = 0; i < font->glyph_count; ++i) std::free(font->glyphs[i].bitmap);
    std::free(font->glyphs);
    *font = BdfFont{};
}

int vx_bdf_read(FILE *f, BdfFont *font)
{
    *font = BdfFont{};
    if (f == nullptr) return BDF_BAD_FILE;
    Reader reader{font};
    char line[kBdfLine + 1];
    int status = BDF_OK;
    while (status == BDF_OK && read_line(f, line)) status = reader.line(line);
    // A font without glyphs draws nothing; it counts as unusable.
    if (status == BDF_OK && font->glyphs == nullptr) status = BDF_BAD_FILE;
    if (status != BDF_OK) vx_bdf_clear(font);
    return status;
}

const BdfGlyph *vx_bdf_glyph(const BdfFont *font, int code)
{
    if (font == nullptr || font->glyphs == nullptr) return nullptr;
    // A linear search, which qqbdf1 runs 233 times to fill its widths; with duplicate codes the
    // earlier glyph in the file wins.
    for (int i = 0; i < font->glyph_count; ++i)
        if (font->glyphs[i].code == code) return &font->glyphs[i];
    return nullptr;
}
