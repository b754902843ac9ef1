// The standard PostScript fonts on PostScript and PDF: selection by name,
// the width sets, the font commands and characters written, the Greek and
// italic substitutes, and every font read back by Ghostscript and poppler
// with its characters where the text engine put them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/hardware_fonts.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

const char *const kGs = "/usr/bin/gs";
const char *const kPdffonts = "/usr/bin/pdffonts";
constexpr double kPointsPerUnit = 0.1417322835;  // the PostScript cm unit

std::vector<std::string> split_words(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A plot on a file device in this process: vxlini in open(), finish()
// ends it and returns the file.
class FontPlot {
public:
    PlotState *s = nullptr;
    std::string dir, path;

    void open(const char *device, const char *page = "DA4L")
    {
        fresh_record();
        dir = make_temp_dir();
        path = dir + "/plot";
        metafl(device);
        setfil(path.c_str());
        setpag(page);
        capture_stdout([] { vxlini(); });
        errmod("PROT", "OFF");
        s = record_at_level(1);
    }
    std::string finish()
    {
        if (s == nullptr) return "";
        capture_stdout([] { vxlfin(); });
        s = nullptr;
        return read_file(path);
    }
    // The PostScript words written after this call (see words()).
    void mark() { qpsbuf(s, "%mark ", 6); }
    static std::vector<std::string> words(const std::string &text)
    {
        const std::size_t at = text.find("%mark ");
        return at == std::string::npos ? std::vector<std::string>() : split_words(text.substr(at + 6));
    }
    ~FontPlot()
    {
        finish();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// ---- Characters as Ghostscript reads them -------------------------------------

struct ReadChar {
    std::string font;
    double x0, y0, x1, y1;
    std::string c;
};

std::string attribute(const std::string &line, const std::string &name)
{
    const std::string key = name + "=\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const std::size_t end = line.find('"', at + key.size());
    return line.substr(at + key.size(), end - at - key.size());
}

// The characters of page 1 by gs's text extraction: advance boxes in points
// from the top left corner of the page.
std::vector<ReadChar> gs_chars(const std::string &path, int *rc)
{
    const std::string out = run_command(std::string(kGs) +
                                            " -q -dBATCH -dNOPAUSE -dSAFER -sPAPERSIZE=a4 -dFIXEDMEDIA"
                                            " -sDEVICE=txtwrite -dTextFormat=0 -dLastPage=1 -sOutputFile=- " +
                                            path,
                                        rc);
    std::vector<ReadChar> chars;
    std::istringstream in(out);
    std::string font;
    for (std::string line; std::getline(in, line);) {
        if (line.find("<span") != std::string::npos) font = attribute(line, "font");
        if (line.find("<char") == std::string::npos) continue;
        ReadChar c{font, 0, 0, 0, 0, attribute(line, "c")};
        std::sscanf(attribute(line, "bbox").c_str(), "%lf %lf %lf %lf", &c.x0, &c.y0, &c.x1, &c.y1);
        chars.push_back(c);
    }
    return chars;
}

// ---- Selection and widths ---------------------------------------------------------

TEST(PsFonts, NamesMatchWithoutCaseAndTrailingBlanks)
{
    struct Case {
        const char *given;
        int index;
        const char *name;
        int ascender;
    };
    const Case cases[] = {
        {"times-roman  ", 0, "Times-Roman", 683},
        {"HELVETICA-NARROW-BOLDOBLIQUE", 11, "Helvetica-Narrow-BoldOblique", 718},
        {"ZapfDingbats", 17, "ZapfDingbats", 685},
        {"courier ", 18, "Courier", 629},
        {"bookman-demiitalic", 29, "Bookman-DemiItalic", 732},
        {"Symbol", 34, "Symbol", 685},
    };
    for (const Case &c : cases) {
        FontPlot p;
        p.open("PS");
        p.mark();
        psfont(c.given);
        EXPECT_EQ(p.s->font_kind, 1) << c.given;
        EXPECT_EQ(p.s->font_ps_index, c.index) << c.given;
        EXPECT_EQ(p.s->font_ps_ascender, c.ascender) << c.given;
        EXPECT_EQ(std::string(p.s->font_name), std::string(c.name) + "-German") << c.given;
        std::string body;
        for (const std::string &word : FontPlot::words(p.finish())) body += word + " ";
        // The re-encoding is written once, for the table's spelling.
        EXPECT_EQ(count_of(body, "ReEncodeSmall"), 1) << c.given;
        EXPECT_EQ(count_of(body, std::string("(") + c.name + ") (" + c.name + "-German) GermanVec ReEncodeSmall"), 1)
            << c.given;
    }
}

TEST(PsFonts, UnknownNameGivesMessage192AndTimesRoman)
{
    FontPlot p;
    p.open("PS");
    const std::string out = capture_stdout([] { psfont("Arial"); });
    EXPECT_EQ(out, " <<<< Warning 192: Not a standard PostScript font in psfont!   (Arial)\n");
    EXPECT_EQ(p.s->font_ps_index, 0);
    EXPECT_STREQ(p.s->font_name, "Times-Roman-German");
}

TEST(PsFonts, WrongDevicesRefuseTheFont)
{
    struct Case {
        const char *device, *font;
        bool refused;
    };
    const Case cases[] = {
        {"VXMF", "Times-Roman", true},  {"PNG", "Helvetica", true},   {"IPE", "Palatino-Roman", true},
        {"IPE", "Times-Bold", false},   {"SVG", "Palatino-Roman", false}, {"PDF", "Courier", false},
    };
    for (const Case &c : cases) {
        FontPlot p;
        p.open(c.device);
        const std::string out = capture_stdout([&] { psfont(c.font); });
        if (c.refused) {
            EXPECT_EQ(out, " <<<< Warning 49: Fileformat is not PostScript in psfont!\n") << c.device << c.font;
            EXPECT_EQ(p.s->font_kind, 0) << c.device << c.font;
        } else {
            EXPECT_EQ(out, "") << c.device;
            EXPECT_EQ(p.s->font_kind, 1) << c.device;
        }
    }
}

TEST(PsFonts, PdfTakesTheFontAndWritesNothingForIt)
{
    FontPlot p;
    p.open("PDF");
    psfont("Helvetica");
    EXPECT_EQ(p.s->font_kind, 1);
    EXPECT_STREQ(p.s->font_name, "Helvetica");
    EXPECT_EQ(p.s->font_char_widths['A' - 32], 94);
    const std::string text = p.finish();
    EXPECT_EQ(text.find("/Helvetica"), std::string::npos);  // no character drawn, no font object
}

TEST(PsFonts, WidthSetsAndTheDerivedWidths)
{
    FontPlot p;
    p.open("PS");
    const int16_t *w = p.s->font_char_widths;
    psfont("Times-Roman");
    EXPECT_EQ(w[' ' - 32], 35);
    EXPECT_EQ(w['A' - 32], 102);
    EXPECT_EQ(w['a' - 32], 62);
    psfont("Helvetica-Oblique");  // shares the set of Helvetica
    EXPECT_EQ(w[' ' - 32], 39);
    EXPECT_EQ(w['A' - 32], 94);
    EXPECT_EQ(w['a' - 32], 78);
    // Codes 134..186 take the width of their base letter; AE, ae and the
    // copyright sign are made up of others.
    const char *bases = "AOAaoaNnCcEIeiAEIOUaeiouAEIOUaeiouAEIOUaeiouAaOoYyy!?";
    for (int c = 134; c <= 186; ++c) {
        if (c == 136 || c == 139) continue;
        EXPECT_EQ(w[c - 32], w[bases[c - 134] - 32]) << c;
    }
    EXPECT_EQ(w[136 - 32], w['A' - 32] / 2 + w['E' - 32]);
    EXPECT_EQ(w[139 - 32], 2 * w['a' - 32] / 3 + w['e' - 32]);
    EXPECT_EQ(w[187 - 32], 5 * w['C' - 32] / 4);
    EXPECT_EQ(w[188 - 32], 0);
    psfont("Courier-BoldOblique");
    for (int c = 32; c <= 187; ++c) EXPECT_EQ(w[c - 32], 84) << c;
    for (int c = 188; c <= 264; ++c) EXPECT_EQ(w[c - 32], 0) << c;
}

// ---- Font commands and characters in the PostScript file ----------------------------

TEST(PsFonts, FontSizeCommandsFollowHeightAndWidthFactor)
{
    FontPlot p;
    p.open("PS");
    p.s->dev_resolution = 2.0;
    height(100);
    p.mark();
    psfont("Times-Roman");  // z = 100 x 2 x 0.28346 x 1000 / 683 x 0.5 = 41.50
    height(50);
    chawth(0.5);
    height(50);
    const std::vector<std::string> w = FontPlot::words(p.finish());
    const std::vector<std::string> expected = {
        "(Times-Roman)", "(Times-Roman-German)", "GermanVec",  "ReEncodeSmall", "(Times-Roman-German)",
        "41.5",          "font",                 "(Times-Roman-German)", "20.8", "font",
        "(Times-Roman-German)", "20.8",          "10.4",       "font2",
    };
    ASSERT_GE(w.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + static_cast<long>(expected.size())), expected);
}

TEST(PsFonts, CharactersAreCentredTokens)
{
    // Upright page: "code x y angle c" at the centre of the character's
    // advance on the base line; a landscape page turns by 90 degrees.
    for (const char *page : {"DA4P", "DA4L"}) {
        FontPlot p;
        p.open("PS", page);
        psfont("Helvetica");
        height(100);
        const int w = nlmess("A");
        p.mark();
        messag("A", 500, 600);
        const double r = p.s->dev_resolution;
        const double cx = 500 + w / 2.0, by = 600 + 99;  // the base line lies h - 1 below the top
        const bool landscape = std::strcmp(page, "DA4L") == 0;
        const double u = landscape ? by * r : cx * r;
        const double v = landscape ? cx * r : (p.s->page_height - by) * r;
        const std::vector<std::string> words = FontPlot::words(p.finish());
        ASSERT_GE(words.size(), 5u) << page;
        EXPECT_EQ(words[0], "65") << page;
        EXPECT_NEAR(std::atoi(words[1].c_str()), u, 1.0) << page;
        EXPECT_NEAR(std::atoi(words[2].c_str()), v, 1.0) << page;
        EXPECT_EQ(words[3], landscape ? "90" : "0") << page;
        EXPECT_EQ(words[4], "c") << page;
    }
}

TEST(PsFonts, LengthIsTheSumOfTheSetWidths)
{
    // Times-Roman, height 100: W = (1000 / 683) x (100 x 0.28346458) x
    // (width / 40), and a gap of 0.1 h between characters.
    FontPlot p;
    p.open("PS");
    psfont("Times-Roman");
    height(100);
    const float scale = 1000.0f / 683.0f;
    const float size = static_cast<float>(100 * 0.28346458);
    auto width = [&](int set_width) {
        return static_cast<double>(scale) * static_cast<double>(size) * static_cast<double>(set_width / 40.0f);
    };
    // A 102, a 62, blank 35.
    EXPECT_EQ(nlmess("A"), static_cast<int>(std::lround(width(102))));
    EXPECT_EQ(nlmess("Aa a"), static_cast<int>(std::lround(width(102) + 2 * width(62) + width(35) + 3 * 10.0)));
}

TEST(PsFonts, GreekAndItalicAlphabetsSwitchToTheirSubstitutesAndBack)
{
    struct Case {
        int mode, alphabet;
        const char *base, *substitute;  // null: drawn by the vector font
        const char *codes;              // the codes written for "cu"
    };
    const Case cases[] = {
        {3, 2, "Times-Roman", "Symbol", "103 121"},  // Greek c and u sit on Symbol's g and y
        {1, 2, "Helvetica", "Symbol", "103 121"},
        {3, 4, "Times-Roman", "Times-Italic", "99 117"},
        {2, 4, "Palatino-Bold", "Palatino-BoldItalic", "99 117"},
        {3, 4, "Times-Italic", "Times-Italic", "99 117"},  // already italic
        {2, 2, "Times-Roman", nullptr, ""},                // ITAL leaves the Greek alphabet to complx
        {1, 4, "Times-Roman", nullptr, ""},
    };
    for (const Case &c : cases) {
        FontPlot p;
        p.open("PS");
        psfont(c.base);
        p.s->font_ps_mode = static_cast<uint8_t>(c.mode);
        p.s->text_default_alphabet = c.alphabet;
        p.mark();
        messag("cu", 500, 600);
        p.s->text_default_alphabet = 1;
        const std::string label = std::string(c.base) + " " + std::to_string(c.alphabet);
        EXPECT_EQ(std::string(p.s->font_name), std::string(c.base) + "-German") << label;
        EXPECT_EQ(p.s->font_ps_substituted, 0) << label;
        const std::vector<std::string> w = FontPlot::words(p.finish());
        std::string written;
        for (std::size_t i = 0; i + 4 < w.size(); ++i)
            if (w[i + 4] == "c") written += (written.empty() ? "" : " ") + w[i];
        EXPECT_EQ(written, c.codes) << label;
        std::string all;
        for (const std::string &word : w) all += word + " ";
        if (c.substitute != nullptr) {
            // The substitute before the characters, the base font after them.
            const std::size_t sub = all.find(std::string("(") + c.substitute + "-German) GermanVec");
            const std::size_t first = all.find(" c ");
            const std::size_t back = all.rfind(std::string("(") + c.base + "-German) GermanVec");
            ASSERT_NE(sub, std::string::npos) << label << all;
            EXPECT_LT(sub, first) << label;
            EXPECT_GT(back, first) << label;
        } else {
            EXPECT_EQ(all.find("GermanVec"), std::string::npos) << label;
        }
    }
}

// ---- Every font read back ----------------------------------------------------------

// All 35 fonts, one line each ("Hello" and its length), on a portrait page;
// the child prints each line's nlmess.
struct AllFonts {
    std::string dir, path, out;
    int exit_code = -1;
    ~AllFonts()
    {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

constexpr int kLeft = 300, kTop = 100, kStep = 80, kHeight = 60;

void all_fonts(AllFonts &a, const char *device)
{
    a.dir = make_temp_dir();
    a.path = a.dir + "/fonts." + (std::strcmp(device, "PDF") == 0 ? "pdf" : "ps");
    const ChildResult r = run_child([&] {
        fresh_record();
        metafl(device);
        setfil(a.path.c_str());
        setpag("DA4P");
        vxlini();
        errmod("PROT", "OFF");
        height(kHeight);
        for (int i = 0; i < kPsFontCount; ++i) {
            psfont(ps_font_info(i)->name);
            messag("Hello", kLeft, kTop + i * kStep);
            std::printf("%d %d\n", nlmess("Hello"), nlmess("H"));
        }
        const double r = qqgglb()->dev_resolution;
        std::printf("r %.9f\n", r);
        vxlfin();
        return 0;
    });
    a.exit_code = r.exit_code;
    a.out = r.out;
}

struct Measures {
    std::vector<int> length, first;
    double r = 0;
};

Measures measures(const std::string &out)
{
    Measures m;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        int a, b;
        if (line.rfind("r ", 0) == 0)
            m.r = std::atof(line.c_str() + 2);
        else if (std::sscanf(line.c_str(), "%d %d", &a, &b) == 2) {
            m.length.push_back(a);
            m.first.push_back(b);
        }
    }
    return m;
}

// The characters of one line of the page (same base line), in order.
std::vector<std::vector<ReadChar>> by_line(const std::vector<ReadChar> &chars)
{
    std::map<long, std::vector<ReadChar>> lines;
    for (const ReadChar &c : chars) lines[std::lround(std::max(c.y0, c.y1))].push_back(c);
    std::vector<std::vector<ReadChar>> out;
    for (auto &entry : lines) out.push_back(entry.second);
    return out;
}

void check_lines(const std::string &what, const std::vector<ReadChar> &chars, const Measures &m,
                 double points_per_unit, double left)
{
    const std::vector<std::vector<ReadChar>> lines = by_line(chars);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPsFontCount)) << what;
    for (int i = 0; i < kPsFontCount; ++i) {
        const std::string name = ps_font_info(i)->name;
        const std::vector<ReadChar> &line = lines[i];
        ASSERT_EQ(line.size(), 5u) << what << " " << name;
        EXPECT_EQ(line[0].font.rfind(name, 0), 0u) << what << " " << name << " read as " << line[0].font;
        if (i != 17 && i != 34) {  // Symbol and ZapfDingbats have no Latin letters
            std::string text;
            for (const ReadChar &c : line) text += c.c;
            EXPECT_EQ(text, "Hello") << what << " " << name;
        }
        // Where the line starts and how long it is: the text engine's
        // length from the width sets against the font's own glyphs.
        const double start = std::min(line[0].x0, line[0].x1);
        const double end = std::max(line[4].x0, line[4].x1);
        EXPECT_NEAR(start, left + kLeft * points_per_unit, 1.5) << what << " " << name;
        EXPECT_NEAR(end - start, m.length[i] * points_per_unit, 1.5 + 0.01 * (end - start)) << what << " " << name;
        EXPECT_NEAR(std::fabs(line[0].x1 - line[0].x0), m.first[i] * points_per_unit, 1.5) << what << " " << name;
    }
}

TEST(PsFonts, EveryFontReadsBackWithItsCharactersInPlace)
{
    if (!have_program(kGs) || !have_program(kPdffonts)) GTEST_SKIP() << "gs or pdffonts is not installed";
    AllFonts ps, pdf;
    all_fonts(ps, "PS");
    all_fonts(pdf, "PDF");
    ASSERT_EQ(ps.exit_code, 0) << ps.out;
    ASSERT_EQ(pdf.exit_code, 0) << pdf.out;
    const Measures mps = measures(ps.out), mpdf = measures(pdf.out);
    ASSERT_EQ(mps.length.size(), static_cast<std::size_t>(kPsFontCount));
    ASSERT_EQ(mpdf.length.size(), static_cast<std::size_t>(kPsFontCount));
    EXPECT_EQ(mps.length, mpdf.length);

    int rc = -1;
    // PostScript: cm units of 1/20 mm from an origin 150 units in.
    check_lines("PS", gs_chars(ps.path, &rc), mps, mps.r * kPointsPerUnit, 150 * kPointsPerUnit);
    EXPECT_EQ(rc, 0);
    check_lines("PDF", gs_chars(pdf.path, &rc), mpdf, mpdf.r, 0.0);
    EXPECT_EQ(rc, 0);

    // pdffonts lists the 35 standard fonts, each once, none embedded.
    const std::string list = run_command(std::string(kPdffonts) + " " + pdf.path, &rc);
    EXPECT_EQ(rc, 0);
    for (int i = 0; i < kPsFontCount; ++i) {
        const std::string name = ps_font_info(i)->name;
        EXPECT_EQ(count_of(list, "\n" + name + " "), 1) << name << "\n" << list;
    }
}

} // namespace
