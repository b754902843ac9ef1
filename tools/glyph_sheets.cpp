// Glyph sheets of the vector fonts: one page per font and alphabet with
// every character code the alphabet answers for, to be checked by eye. The
// outline fonts get their standard alphabet once more with shaded
// characters (shdcha), and PostScript and PDF a sheet of the 35 standard
// PostScript fonts.
//
// Each cell shows the code (small, in vxlalf), the glyph drawn at a large
// height, and dotted guides: the base line, the top of the cell (h - 1 above
// the base line, where capitals end) and the advance width the text engine
// gives the glyph (its width, without the gap).
//
// Built and run by tools/glyph_sheets.sh, which links it with the library's
// object files: it draws each glyph through the character step itself, so
// that every internal code (up to 264) can be shown in any alphabet.
//
// Usage: glyph_sheets OUT_DIR DEVICE [FONT ...]
//   DEVICE is a metafl keyword (POST, PDF, PNG, ...); the files are named
//   <font>_<alphabet>.<extension of the device>, the shaded ones
//   <font>_standard_shaded.<extension> and the PostScript fonts
//   postscript_fonts.<extension>. FONT "postscript" asks for that sheet.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "include/vexlar.h"
#include "kernel/hardware_fonts.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

namespace {

struct Font {
    const char *name;
    void (*select)();
};

const Font kFonts[] = {
    {"vxlalf", vxlalf}, {"complx", complx}, {"simplx", simplx}, {"duplx", duplx}, {"triplx", triplx},
    {"gothic", gothic}, {"helve", helve},   {"helves", helves}, {"helvet", helvet}, {"serif", serif},
};

const char *const kAlphabetNames[] = {"standard", "greek", "math", "italic", "script", "cyrillic"};

// The default landscape page, in plot units.
constexpr int kPageWidth = 2970, kPageHeight = 2100;
constexpr int kColumns = 16, kTop = 170, kMargin = 90, kLabelHeight = 18, kGlyphHeight = 64;

// Draws internal code `code` of alphabet k with its upper left corner at
// (x, y), as the text road would draw a one-character text, and returns the
// glyph's advance width (without the gap that follows it).
double draw_glyph(PlotState *s, int k, int code, int x, int y)
{
    s->text_codes[0] = code;
    start_text(s, 1, 0);
    s->text_alphabet = s->text_base_alphabet = k;
    const double h = s->text_height;
    s->text_pen_pos[0] = s->text_start_pos[0] = x + s->origin_x;
    s->text_pen_pos[1] = s->text_start_pos[1] = y + s->origin_y + (h - 1);
    alfcha(s, code);
    const double advance = s->text_pen_pos[0] - s->text_start_pos[0] - s->text_advance;
    s->text_alphabet = s->text_base_alphabet = s->text_default_alphabet;
    return advance;
}

bool is_outline(const Font &f) { return f.select == helve || f.select == helves || f.select == helvet || f.select == serif; }

bool written(const std::string &path)
{
    std::FILE *check = std::fopen(path.c_str(), "rb");
    if (!check) return false;
    std::fclose(check);
    return true;
}

// One sheet: font f, alphabet k (1..6), into file `path` on device `device`;
// shaded fills the characters of the outline fonts.
bool sheet(const Font &f, int k, const std::string &path, const char *device, bool shaded = false)
{
    std::remove(path.c_str());
    metafl(device);
    setfil(path.c_str());
    filmod("DELE");
    vxlini();
    errmod("PROT", "OFF");
    PlotState *s = jqqlev(1, 3, "glyph_sheets");
    if (!s) return false;
    if (shaded) shdcha();

    f.select();
    const int count = s->font_alphabet_char_count[k - 1];
    const int cell[2] = {s->font_alphabet_cell_width[k - 1], s->font_alphabet_cell_height[k - 1]};
    const int rows = (count + kColumns - 1) / kColumns;
    const int cell_w = (kPageWidth - 2 * kMargin) / kColumns;
    const int cell_h = rows > 0 ? (kPageHeight - kTop - kMargin) / rows : 0;
    const int gx = cell_w / 3, gy = (cell_h - kGlyphHeight) / 2 + 4;

    // Title, code labels and the cell grid in the plain font.
    vxlalf();
    height(40);
    const std::string title = std::string(f.name) + "  alphabet " + std::to_string(k) + " (" +
                              kAlphabetNames[k - 1] + "), codes 32.." + std::to_string(31 + count) +
                              ", cell " + std::to_string(cell[0]) + " x " + std::to_string(cell[1]) +
                              (shaded ? ", shaded" : "");
    messag(title.c_str(), kMargin, 60);
    height(kLabelHeight);
    for (int i = 0; i < count; ++i) {
        const int x = kMargin + (i % kColumns) * cell_w, y = kTop + (i / kColumns) * cell_h;
        number(32 + i, -1, x + 6, y + 6);
        line(x, y, x + cell_w, y);
        line(x, y, x, y + cell_h);
    }
    line(kMargin, kTop + rows * cell_h, kMargin + kColumns * cell_w, kTop + rows * cell_h);
    line(kMargin + kColumns * cell_w, kTop, kMargin + kColumns * cell_w, kTop + rows * cell_h);

    // The glyphs, each with its guides.
    f.select();
    height(kGlyphHeight);
    for (int i = 0; i < count; ++i) {
        const int x = kMargin + (i % kColumns) * cell_w + gx, y = kTop + (i / kColumns) * cell_h + gy;
        solid();
        const double w = draw_glyph(s, k, 32 + i, x, y);
        dot();
        const int base = y + kGlyphHeight - 1, end = x + static_cast<int>(w + 0.5);
        line(x - 8, base, end + 8, base);
        line(x - 8, y, end + 8, y);
        line(end, y - 8, end, base + 8);
    }
    solid();
    vxlfin();
    return written(path);
}

// The 35 standard PostScript fonts, one line each: the name in vxlalf, then
// letters, digits and the accented letters of the re-encoding in the font.
bool postscript_sheet(const std::string &path, const char *device)
{
    std::remove(path.c_str());
    metafl(device);
    setfil(path.c_str());
    filmod("DELE");
    setpag("DA4P");
    vxlini();
    errmod("PROT", "OFF");
    const char sample[] = "Hamburgefonts ABC xyz 0123 (\x7f\x80\x81\x82\x83\x84\x85 \x8e\x8f\x94\x9a\xb2)";
    const int step = (2970 - 2 * kTop) / kPsFontCount;
    for (int i = 0; i < kPsFontCount; ++i) {
        const int y = kTop + i * step;
        vxlalf();
        height(kLabelHeight + 6);
        messag(ps_font_info(i)->name, kMargin, y + 20);
        psfont(ps_font_info(i)->name);
        height(34);
        messag(sample, kMargin + 560, y + 4);
    }
    vxlfin();
    return written(path);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR DEVICE [FONT ...]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const char *device = argv[2];
    std::string ext = device;
    for (char &c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == "post") ext = "ps";
    std::vector<std::string> wanted(argv + 3, argv + argc);
    int failed = 0, sheets = 0;
    auto count = [&](bool ok, const std::string &path) {
        if (ok) {
            ++sheets;
        } else {
            std::fprintf(stderr, "no sheet written: %s\n", path.c_str());
            ++failed;
        }
    };
    auto take = [&](const char *name) {
        bool yes = wanted.empty();
        for (const std::string &w : wanted) yes = yes || w == name;
        return yes;
    };
    for (const Font &f : kFonts) {
        if (!take(f.name)) continue;
        for (int k = 1; k <= 6; ++k) {
            const std::string path = dir + "/" + f.name + "_" + kAlphabetNames[k - 1] + "." + ext;
            count(sheet(f, k, path, device), path);
        }
        if (is_outline(f)) {
            const std::string path = dir + "/" + f.name + "_standard_shaded." + ext;
            count(sheet(f, 1, path, device, true), path);
        }
    }
    const bool postscript = ext == "ps" || ext == "pdf";
    if (postscript && take("postscript")) {
        const std::string path = dir + "/postscript_fonts." + ext;
        count(postscript_sheet(path, device), path);
    }
    std::printf("%d sheets written to %s\n", sheets, dir.c_str());
    return failed == 0 ? 0 : 1;
}
