// Dialog settings on the headless toolkit (characters 8 x 16; an own font
// of height h measures h / 2 x h): every keyword of the keyword setters in
// its field, the boxes of refused names and values with nothing changed,
// colours, the font cache, spacing, widths, and the settings that place
// and dress the next dialog.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit_headless.h"
#include "platform/window_system.h"
#include "platform/window_headless.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;
using ti::view_of;

// Gives the boxes shown so far in the order they came up, each as "caption: text". The caption is
// the routine that complained, so a failed comparison reads like the strings expected from
// last_box().
std::vector<std::string> box_lines()
{
    std::vector<std::string> out;
    for (const VxBoxRecord &b : ti::boxes()) out.push_back(b.caption + ": " + b.text);
    return out;
}

class WidgetSettings : public ::testing::Test {
protected:
    // Drops whatever an earlier test stored, so the next setter called starts from a fresh widget
    // record. Until that call context() may give null, which is why it is checked before use.
    void SetUp() override
    {
        delglb();
        ti::clear_boxes();
    }
    void TearDown() override
    {
        // Dialogs must be closed before delglb, because the widget data is kept while the level is
        // above 0. A test may therefore stop at a failed ASSERT, or simply end, with dialogs open.
        // The bound of 9 ends the loop even if wgfin should fail to lower the level.
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
    }
};

// The keywords of an option, 0-based as they are stored.
std::vector<std::string> words(const char *list)
{
    // Cuts the list at each '+' and drops trailing blanks, so "OFF +ON  " would give "OFF" and
    // "ON". The position in the result matters, since the first test takes it as the value to be
    // stored.
    std::vector<std::string> out;
    for (const char *p = list; *p != '\0';) {
        const char *end = std::strchr(p, '+');
        std::string w = end != nullptr ? std::string(p, end) : std::string(p);
        while (!w.empty() && w.back() == ' ') w.pop_back();
        out.push_back(w);
        if (end == nullptr) break;
        p = end + 1;
    }
    return out;
}

using Field = uint8_t WidgetContext::*;

} // namespace

// Runs every keyword through its setter and reads the field straight from the context. Options
// with one field of numbered choices are driven from word lists, and those made of separate
// switches from explicit pairs.
TEST_F(WidgetSettings, EveryKeywordLandsInItsField)
{
    // One row stands for one option: the list holds its keywords in the order of their stored
    // numbers, and field reads the number back.
    struct Case {
        const char *setter, *name, *list;
        std::function<int(const WidgetContext *)> field;
    };
    // Wraps a pointer to member as a reader and widens the byte to int, so that a failure prints a
    // number and not a character.
    const auto u8 = [](Field f) { return [f](const WidgetContext *c) { return static_cast<int>(c->*f); }; };
    // The order of the words is the expectation, so a list must not be sorted. BOTH is 3 under
    // HEAD but 1 under BORD, and HEXA is stored as 12 although the keyword matcher counts it as
    // 13. DWGF and DIAL are two names for one field.
    const Case cases[] = {
        {"swgopt", "POSI", "STAN+CENT", u8(&WidgetContext::widget_centre)},
        {"swgopt", "FILE", "NOFI+FIEL", u8(&WidgetContext::widget_file_field)},
        {"swgopt", "MASK", "STAN+USER", u8(&WidgetContext::widget_mask_option)},
        {"swgopt", "DWGF", "STAN+TOP", u8(&WidgetContext::widget_dialog_topmost)},
        {"swgopt", "DIAL", "STAN+TOP", u8(&WidgetContext::widget_dialog_topmost)},
        {"swgopt", "CALL", "RETU+CHAN+BOTH", u8(&WidgetContext::widget_text_callback)},
        {"swgopt", "SCRO", "BUTT+TRAC+END", u8(&WidgetContext::widget_scale_callback)},
        {"swgopt", "CLOS", "QUIT+OK", u8(&WidgetContext::widget_close_option)},
        {"swgopt", "EDIT", "OFF+ON", u8(&WidgetContext::widget_table_edit)},
        {"swgopt", "FRAM", "OFF+ON", u8(&WidgetContext::widget_frame_option)},
        {"swgopt", "HEAD", "NONE+COLU+ROWS+BOTH", u8(&WidgetContext::widget_table_header)},
        {"swgopt", "BORD", "NONE+BOTH+ROWS+COLU", u8(&WidgetContext::widget_table_border)},
        {"swgopt", "VERI", "NONE+INTE+FLOA+DLOA+EFLO+DIGI+ALPH+NALP+EMAI+TIME+DATE+PHON+HEXA+OCT",
         u8(&WidgetContext::widget_verify_mask)},
        {"swgopt", "SEPA", "STAN+SING+DOUB+DASH+DDAS", u8(&WidgetContext::widget_sep_style)},
        {"swgopt", "SLID", "VALU+NOVA", u8(&WidgetContext::widget_slider_option)},
        {"swgopt", "CODI", "ANSI+UTF8+RUSS+GREE", u8(&WidgetContext::widget_coding)},
        {"swgtyp", "LIST", "AUTO+SCRO+NOSC+VSCR", u8(&WidgetContext::widget_list_option)},
        {"swgtyp", "BOX", "VERT+HORI+GRID", u8(&WidgetContext::widget_box_option)},
        {"swgtyp", "SCALE", "HORI+VERT", u8(&WidgetContext::widget_scale_option)},
        {"swgtyp", "DRAW", "NOSC+SCRO", u8(&WidgetContext::widget_draw_option)},
        {"swgtyp", "PBAR", "HORI+VERT", u8(&WidgetContext::widget_pbar_option)},
        {"swgtyp", "TABLE", "AUTO+SCRO+NOSC", u8(&WidgetContext::widget_table_option)},
        {"swgtyp", "FILE", "OPEN+SAVE", u8(&WidgetContext::widget_file_save)},
        {"swgtyp", "SEP", "HORI+VERT", u8(&WidgetContext::widget_sep_option)},
        {"swgtyp", "POPUP", "MENU+STRI", u8(&WidgetContext::widget_popup_option)},
        {"swgtyp", "TEXT", "EDIT+NOED+PASS", u8(&WidgetContext::widget_text_option)},
        {"swgjus", "LABE", "LEFT+CENT+RIGH", u8(&WidgetContext::widget_label_justify)},
        {"swgjus", "BUTT", "LEFT+CENT+RIGH", u8(&WidgetContext::widget_button_justify)},
        {"swgjus", "TABL", "LEFT+CENT+RIGH", u8(&WidgetContext::widget_table_justify)},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> w = words(c.list);
        // Forwards then back, so that each keyword changes the field.
        std::vector<int> order;
        for (int k = 0; k < static_cast<int>(w.size()); ++k) order.push_back(k);
        // Three keywords give the order 0, 1, 2, 1, 0. The first step may find 0 already stored
        // and prove nothing, but the last step has to bring the field back from 1.
        for (int k = static_cast<int>(w.size()) - 2; k >= 0; --k) order.push_back(k);
        for (int k : order) {
            // Keywords in lower case match too.
            std::string value = w[k];
            // Odd positions go in lower case, for example "inte" for VERI. The cast to unsigned
            // char is needed because tolower is undefined for a negative char.
            if (k % 2 == 1)
                for (char &ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const std::string setter = c.setter;
            // The setters take the value first and the name of the option second, the reverse of
            // the order in the table.
            if (setter == "swgopt") swgopt(value.c_str(), c.name);
            else if (setter == "swgtyp") swgtyp(value.c_str(), c.name);
            else swgjus(value.c_str(), c.name);
            // The first setter call creates the context. A null here has to end the test, since
            // the field reader on the next line dereferences it.
            ASSERT_NE(context(), nullptr);
            EXPECT_EQ(c.field(context()), k) << c.setter << " " << c.name << " " << value;
        }
    }
    // The pairs of PBAR and of the main window type.
    struct Pair {
        // Four independent fields hang on the one name PBAR, so a position in a word list could
        // not give the stored value. Each row names its field and the number expected in it.
        const char *setter, *name, *value;
        Field field;
        int expect;
    };
    // Two neighbouring rows set the same field to opposite values. Whatever the default is, at
    // least one of the two has to change it, so the rows of a pair belong together.
    const Pair pairs[] = {
        {"swgopt", "PBAR", "SMOO", &WidgetContext::widget_pbar_smooth, 1},
        {"swgopt", "PBAR", "NOSM", &WidgetContext::widget_pbar_smooth, 0},
        {"swgopt", "PBAR", "NOBA", &WidgetContext::widget_pbar_background, 0},
        {"swgopt", "PBAR", "BACK", &WidgetContext::widget_pbar_background, 1},
        {"swgopt", "PBAR", "NOFR", &WidgetContext::widget_pbar_frame, 0},
        {"swgopt", "PBAR", "FRAM", &WidgetContext::widget_pbar_frame, 1},
        {"swgopt", "PBAR", "LABE", &WidgetContext::widget_pbar_label, 1},
        {"swgopt", "PBAR", "NOLA", &WidgetContext::widget_pbar_label, 0},
        {"swgtyp", "MAIN", "SCRO", &WidgetContext::widget_main_scroll, 1},
        {"swgtyp", "MAIN", "NOSC", &WidgetContext::widget_main_scroll, 0},
        {"swgtyp", "MAIN", "NORE", &WidgetContext::widget_main_fixed, 1},
        {"swgtyp", "MAIN", "RESI", &WidgetContext::widget_main_fixed, 0},
        {"swgpop", "", "NOOK", &WidgetContext::widget_menu_ok, 0},
        {"swgpop", "", "OK", &WidgetContext::widget_menu_ok, 1},
        {"swgpop", "", "NOQU", &WidgetContext::widget_menu_quit, 0},
        {"swgpop", "", "QUIT", &WidgetContext::widget_menu_quit, 1},
        {"swgpop", "", "NOHE", &WidgetContext::widget_menu_help, 0},
        {"swgpop", "", "HELP", &WidgetContext::widget_menu_help, 1},
    };
    for (const Pair &p : pairs) {
        const std::string setter = p.setter;
        // The value again comes before the name. swgpop has no option name, and the empty one in
        // its rows only appears in the failure message.
        if (setter == "swgopt") swgopt(p.value, p.name);
        else if (setter == "swgtyp") swgtyp(p.value, p.name);
        else swgpop(p.value);
        EXPECT_EQ(context()->*p.field, p.expect) << p.setter << " " << p.name << " " << p.value;
    }
    // front() would be undefined on an empty list, but the streamed part is evaluated only when
    // the expectation fails, and then there is at least one box.
    EXPECT_TRUE(ti::boxes().empty()) << box_lines().front();
}

// swgopt tells names apart by four letters and swgtyp by three: EDITABLE passes for EDIT while EDI
// is refused, and "sca" passes for SCALE while SC is refused. The case of the letters does not
// matter to the match.
TEST_F(WidgetSettings, OptionAndTypeNamesCountByTheirFirstLetters)
{
    swgopt("ON", "EDITABLE");
    EXPECT_EQ(context()->widget_table_edit, 1);
    swgtyp("VERT", "SCALE");
    EXPECT_EQ(context()->widget_scale_option, 1);
    swgtyp("HORI", "sca");
    EXPECT_EQ(context()->widget_scale_option, 0);
    EXPECT_TRUE(ti::boxes().empty());
    // Too short, or unknown: the name as written, nothing stored.
    swgopt("OFF", "EDI");
    swgtyp("VERT", "SC");
    swgopt("ON", "nonsense");
    swgopt("SIDEWAYS", "EDIT");
    swgtyp("DIAGONAL", "SCALE");
    // The boxes come in the order of the calls. The first three quote a refused name and the last
    // two a refused value, both by the same text and with the letters as the caller wrote them.
    EXPECT_EQ(box_lines(), (std::vector<std::string>{
                               "swgopt: >>>> Not allowed parameter EDI!",
                               "swgtyp: >>>> Not allowed parameter SC!",
                               "swgopt: >>>> Not allowed parameter nonsense!",
                               "swgopt: >>>> Not allowed parameter SIDEWAYS!",
                               "swgtyp: >>>> Not allowed parameter DIAGONAL!",
                           }));
    EXPECT_EQ(context()->widget_table_edit, 1);
    EXPECT_EQ(context()->widget_scale_option, 0);
}

TEST_F(WidgetSettings, RefusedValuesShowTheirBoxAndChangeNothing)
{
    // Gives the fields distinctive values first, so that a refused call which falls back to a
    // default would be noticed. Against an untouched record such a reset could pass unseen.
    swgiop(12, "LIST");
    swgiop(3, "TABL");
    swgiop(-40, "DLIS");
    swgiop(0x7F01, "ICON");
    swgwth(-30);
    swgspc(2.0, 1.0);
    swgstp(0.5);
    swgdrw(2.0);
    swgclr(0.0, 1.0, 0.0, "FORE");
    swgmrg(3, "TOP");
    ti::clear_boxes();
    WidgetContext *ctx = context();
    WidgetContext before;
    // Copies the whole record byte by byte, padding and pointers included, so that the later
    // memcmp sees a write to any field and not just to those checked by name. The copy shares its
    // pointers with the context and must not be used to free anything.
    std::memcpy(static_cast<void *>(&before), ctx, sizeof before);
    struct Case {
        const char *name;
        std::function<void()> call;
        const char *box;  // "" none
    };
    // An empty box text marks calls that are accepted or ignored in silence: the two margins, an
    // offset index outside the array and a known mode. NaN needs its own row because it compares
    // false with both limits, so a check that asks only "below 0 or above 1" would let it through.
    const Case cases[] = {
        {"list rows 0", [] { swgiop(0, "LIST"); }, "swgiop: >>>> Non positive parameter !"},
        {"table rows -1", [] { swgiop(-1, "TABL"); }, "swgiop: >>>> Non positive parameter !"},
        {"VMAR kept nowhere", [] { swgiop(5, "VMAR"); }, ""},
        {"HMAR kept nowhere", [] { swgiop(5, "HMAR"); }, ""},
        {"swgiop keyword", [] { swgiop(5, "ROWS"); }, "swgiop: >>>> Not allowed parameter ROWS!"},
        {"red above 1", [] { swgclr(1.2, 0.0, 0.0, "BACK"); }, "swgclr: >>>> Not allowed parameter!"},
        {"blue below 0", [] { swgclr(0.0, 0.0, -0.01, "FORE"); }, "swgclr: >>>> Not allowed parameter!"},
        {"green NaN", [] { swgclr(0.0, std::nan(""), 0.0, "FORE"); }, "swgclr: >>>> Not allowed parameter!"},
        {"swgclr keyword", [] { swgclr(0.0, 0.0, 0.0, "EDGE"); }, "swgclr: >>>> Not allowed parameter EDGE!"},
        {"width 0", [] { swgwth(0); }, "swgwth: >>>> Bad value!"},
        {"width -101", [] { swgwth(-101); }, "swgwth: >>>> Bad value!"},
        {"spacing across", [] { swgspc(-101.0, 1.0); }, "swgspc: >>>> Bad value!"},
        {"spacing down", [] { swgspc(1.0, -100.01); }, "swgspc: >>>> Bad value!"},
        {"step 0", [] { swgstp(0.0); }, "swgstp: >>>> Non positive paramter!"},
        {"ratio -1", [] { swgdrw(-1.0); }, "swgdrw: >>>> Non positive paramter!"},
        {"offset index 7", [] { swgoff(5, 7); }, ""},
        {"offset index -1", [] { swgoff(5, -1); }, ""},
        {"margin keyword", [] { swgmrg(5, "MIDD"); }, "swgmrg: >>>> Not allowed parameter MIDD!"},
        {"justification", [] { swgjus("UP", "LABE"); }, "swgjus: >>>> Not allowed parameter UP!"},
        {"justified item", [] { swgjus("LEFT", "LINE"); }, "swgjus: >>>> Not allowed parameter LINE!"},
        {"menu keyword", [] { swgpop("EXIT"); }, "swgpop: >>>> Not allowed parameter EXIT!"},
        {"mode", [] { swgmod("FAST"); }, "swgmod: >>>> Not allowed parameter FAST!"},
        {"mode known", [] { swgmod("xwin"); }, ""},
        {"main keyword", [] { swgopt("HALF", "MAIN"); }, "swgopt: >>>> Not allowed parameter HALF!"},
    };
    for (const Case &c : cases) {
        // Boxes pile up between calls, so without this a silent call would be judged by the box of
        // the case before it.
        ti::clear_boxes();
        c.call();
        EXPECT_EQ(ti::last_box(), c.box) << c.name;
    }
    // Nothing but the name of the routine last called changed.
    std::memcpy(before.widget_routine, ctx->widget_routine, sizeof before.widget_routine);
    // The comparison needs ctx to be the same record throughout, so no setter may replace the
    // context. It says only that some byte differs; the case has to be found by other means.
    EXPECT_EQ(std::memcmp(ctx, &before, sizeof before), 0);
    // These checks also show that the opening calls stored their values. The memcmp alone would
    // pass if the setters had done nothing at all.
    EXPECT_EQ(ctx->widget_list_rows, 12);
    EXPECT_EQ(ctx->widget_table_rows, 3);
    EXPECT_EQ(ctx->widget_dlist_width, -40);
    EXPECT_EQ(ctx->widget_icon, 0x7F01);
    EXPECT_EQ(ctx->widget_width, -30);
    EXPECT_EQ(ctx->widget_margins[1], 3);
    // The limits themselves are taken.
    ti::clear_boxes();
    swgwth(-100);
    swgspc(-100.0, -100.0);
    // Colour parts may miss the range by a rounding error: 1.00001 counts as 1 and -0.00001 as 0,
    // while 1.2 and -0.01 were refused above. Red and blue become 255 and green 0, which gives
    // 0xFF00FF.
    swgclr(1.00001, -0.00001, 1.0, "BACK");
    EXPECT_TRUE(ti::boxes().empty()) << box_lines().front();
    EXPECT_EQ(ctx->widget_width, -100);
    EXPECT_EQ(ctx->widget_colours[0], 0xFF00FF);
}

TEST_F(WidgetSettings, ColoursApplyToLaterWidgetsUntilReset)
{
    swgclr(1.0, 0.0, 0.0, "BACK");
    swgclr(0.0, 0.0, 1.0, "FORE");
    WidgetContext *ctx = context();
    EXPECT_EQ(ctx->widget_colours[0], 255);  // 0x00BBGGRR
    EXPECT_EQ(ctx->widget_colours[1], 0xFF0000);
    swgclr(0.5, 0.25, 0.0, "LTEX");
    // The parts are scaled to 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so
    // 64. Green sits in the second byte, which makes 64 * 256 + 128 = 16512.
    EXPECT_EQ(ctx->widget_colours[3], (64 << 8) | 128);
    const int m = wgini("VERT");
    const VxWidgetView d = view_of(m);
    // Bit 1 stands for an own background and bit 2 for an own text colour. The dialog takes just
    // the background although both colours are in force, while the label below takes both and
    // shows 3.
    EXPECT_EQ(d.colour_flags, 1);
    EXPECT_EQ(d.background, 255);
    const int red = wglab(m, "red on blue");
    EXPECT_EQ(view_of(red).colour_flags, 3);
    EXPECT_EQ(view_of(red).background, 255);
    EXPECT_EQ(view_of(red).text_colour, 0xFF0000);
    // The three numbers given with RESE are not stored as a colour; the array still holds 255 and
    // 0xFF0000 further down. What ends is the use of the colours for widgets made from here on.
    swgclr(0.0, 0.0, 0.0, "RESE");
    const int plain = wglab(m, "plain");
    EXPECT_EQ(view_of(plain).colour_flags, 0);
    // The numbers handed to the caller start at 1 and the table of entries at 0, hence the - 1.
    EXPECT_EQ(ctx->widget_entries[plain - 1].colour_flags, 0);
    // The colours stay stored for a later choice.
    EXPECT_EQ(ctx->widget_colours[0], 255);
    EXPECT_EQ(ctx->widget_colours[1], 0xFF0000);
    // The closed dialog's own brushes go with it.
    wgfin();
    // The entries can still be read after wgfin, because the end of a dialog leaves the context
    // and its table in place until delglb.
    EXPECT_EQ(ctx->widget_entries[red - 1].colour_flags, 0);
    EXPECT_EQ(ctx->widget_entries[m - 1].colour_flags, 0);
}

TEST_F(WidgetSettings, FontCacheHitsReplacesTheLastSlotAndKeepsFontsInUse)
{
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    swgfnt("Arial Bold", 20);
    // The same name and height again must find the first entry; a second slot would make the count
    // 2.
    swgfnt("Arial Bold", 20);
    EXPECT_EQ(ctx->widget_font_cache_count, 1);
    // The choice is 0 while no font was chosen, 1 for an own font and 2 after a return to the
    // standard one.
    EXPECT_EQ(ctx->widget_font_choice, 1);
    EXPECT_EQ(ctx->widget_char_width, 10);
    EXPECT_EQ(ctx->widget_char_height, 20);
    const int bold = wglab(m, "bold");
    VxWidgetView v = view_of(bold);
    EXPECT_EQ(v.font, "Arial");
    EXPECT_TRUE(v.font_bold);
    EXPECT_FALSE(v.font_italic);
    EXPECT_EQ(v.font_height, 20);
    EXPECT_EQ(v.height, 20);  // a line of the chosen font
    // Names are compared exactly; the face searches are case-sensitive.
    swgfnt("arial bold", 20);
    EXPECT_EQ(ctx->widget_font_cache_count, 2);
    v = view_of(wglab(m, "lower"));
    EXPECT_EQ(v.font, "arial bold");
    // "Bold" is looked for with its capital letter, so the lower-case name stays whole as the face
    // and gives no bold font. It also takes a second cache slot.
    EXPECT_FALSE(v.font_bold);
    // Courier is replaced by Courier New, but Arial Unicode MS must not be shortened to Arial. The
    // long name is cut to 30 characters, ending in "Ital", and still gives italic, so the styles
    // are read from the full name and not from the cut face.
    const struct {
        const char *name, *face;
        bool bold, italic;
    } faces[] = {
        {"Courier Italic", "Courier New", false, true},
        {"Arial Unicode MS", "Arial Unicode MS", false, false},
        {"No Such Face At All, Bold Italic, longer than thirty", "No Such Face At All, Bold Ital", true, true},
    };
    for (const auto &f : faces) {
        swgfnt(f.name, 12);
        v = view_of(wglab(m, f.name));
        EXPECT_EQ(v.font, f.face) << f.name;
        EXPECT_EQ(v.font_bold, f.bold) << f.name;
        EXPECT_EQ(v.font_italic, f.italic) << f.name;
    }
    // No face is refused: the nearest font serves.
    EXPECT_TRUE(ti::boxes().empty()) << box_lines().front();
    EXPECT_EQ(ctx->widget_font_cache_count, 5);
    // Fill the cache; slot 100 is shown by a label.
    for (int k = 5; k < 100; ++k) swgfnt(("Face " + std::to_string(k)).c_str(), 10);
    // Five names were cached before the loop, and k runs from 5 to 99, so "Face k" lies in slot k
    // and the last slot holds "Face 99".
    EXPECT_EQ(ctx->widget_font_cache_count, 100);
    const int shown = wglab(m, "in face 99");
    void *used = ctx->widget_font_cache[99];
    EXPECT_EQ(ctx->widget_font_chosen, used);
    // With 100 entries the cache is full, and a new name takes over the last slot while the others
    // stay. Its old font cannot be deleted here because the label still draws with it.
    swgfnt("Face 100", 10);
    EXPECT_EQ(ctx->widget_font_cache_count, 100);
    EXPECT_EQ(std::u16string(ctx->widget_font_cache_names[99]), u"Face 100");
    EXPECT_EQ(std::u16string(ctx->widget_font_cache_names[98]), u"Face 98");
    // The replaced font is kept while its label lives.
    EXPECT_EQ(ctx->widget_fonts_retired, used);
    EXPECT_EQ(view_of(shown).font, "Face 99");
    // An unused last font is released at once.
    swgfnt("Face 101", 10);
    // "Face 100" was never given to a widget, so replacing it adds nothing to the retired fonts
    // and the field still holds the font of "Face 99".
    EXPECT_EQ(ctx->widget_fonts_retired, used);
    EXPECT_EQ(std::u16string(ctx->widget_font_cache_names[99]), u"Face 101");
    // A hit on an earlier entry.
    swgfnt("Arial Bold", 20);
    EXPECT_EQ(ctx->widget_font_chosen, ctx->widget_font_cache[0]);
    // The end of the dialogs releases every font and measures the
    // toolkit's own again.
    wgfin();
    EXPECT_EQ(ctx->widget_font_cache_count, 0);
    EXPECT_EQ(ctx->widget_font_choice, 0);
    EXPECT_EQ(ctx->widget_fonts_retired, nullptr);
    EXPECT_EQ(ctx->widget_font_cache[0], nullptr);
    EXPECT_EQ(ctx->widget_char_width, 8);
    EXPECT_EQ(ctx->widget_char_height, 16);
}

TEST_F(WidgetSettings, StandardFontReturnsOnlyAfterAnOwnOne)
{
    // Without an own font in force there is nothing to return from, so the call leaves the choice
    // at 0 and ignores the height of 30.
    swgfnt("standard", 30);
    WidgetContext *ctx = context();
    EXPECT_EQ(ctx->widget_font_choice, 0);
    EXPECT_EQ(ctx->widget_font_cache_count, 0);
    swgfnt("Courier", 24);
    EXPECT_EQ(ctx->widget_char_height, 24);
    swgfnt("StAnDaRd", 0);
    EXPECT_EQ(ctx->widget_font_choice, 2);
    EXPECT_EQ(ctx->widget_char_width, 8);
    EXPECT_EQ(ctx->widget_char_height, 16);
    const int m = wgini("VERT");
    const VxWidgetView v = view_of(wglab(m, "own font"));
    // An empty face name in the view means the toolkit's own font.
    EXPECT_EQ(v.font, "");
    EXPECT_EQ(v.height, 16);
    // A font chosen before the dialog scales its widgets.
    wgfin();
    swgfnt("Courier", 24);
    const int m2 = wgini("VERT");
    const int l = wglab(m2, "big");
    EXPECT_EQ(view_of(l).height, 24);
    // A label is 20 characters wide by default, and a font 24 high measures 12 across, so the
    // label takes 240 pixels.
    EXPECT_EQ(view_of(l).width, 20 * 12);
}

TEST_F(WidgetSettings, SpacingAndWidthInPixelsAndTheirEffect)
{
    // Positive values count characters, 8 pixels across and 16 down: 0.5 gives 4 and 0.25 gives 4
    // too. Negative ones are percentages: -5 down gives 96, from the width of 1920, where the
    // height of 1080 would give 54. A tiny share such as -0.0005 ends as 0 pixels.
    const struct {
        double h, v;
        int h_px, v_px;
    } cases[] = {
        {2.0, 1.0, 16, 16},
        {0.5, 0.25, 4, 4},
        {0.0, 0.0, 0, 0},
        // Percent of the screen width (1920) in both directions.
        {-10.0, -5.0, 192, 96},
        {-0.0005, 3.0, 0, 48},
        // Beyond the 16-bit fields: the largest value they hold.
        {1e6, 1e9, 32767, 32767},
    };
    for (const auto &c : cases) {
        swgspc(c.h, c.v);
        EXPECT_EQ(context()->widget_hspace_px, c.h_px) << c.h;
        EXPECT_EQ(context()->widget_vspace_px, c.v_px) << c.v;
    }
    swgspc(2.0, 1.0);
    swgwth(-25);  // a quarter of the screen
    const int m = wgini("VERT");
    EXPECT_EQ(context()->widget_left_offset, 8);
    EXPECT_EQ(context()->widget_top_offset, 16);
    const int a = wglab(m, "a"), b = wglab(m, "b");
    EXPECT_EQ(view_of(a).x, 8);
    EXPECT_EQ(view_of(a).y, 16);
    EXPECT_EQ(view_of(a).width, 480);
    // The second label lies below the top offset of 16, the first label's height of 16 and the
    // spacing of 16, so at 48.
    EXPECT_EQ(view_of(b).y, 16 + 16 + 16);
    swgwth(10);
    const int base = wgbas(m, "HORI");
    const int c1 = wglab(base, "c1"), c2 = wglab(base, "c2");
    EXPECT_EQ(view_of(c1).width, 80);
    // Ten characters of 8 pixels make 80; the next widget in the row follows after that width and
    // the horizontal spacing of 16.
    EXPECT_EQ(view_of(c2).x, view_of(c1).x + 80 + 16);
    // Margins move the children and widen the extent.
    swgmrg(5, "LEFT");
    // swgoff reaches the margins by index where swgmrg goes by keyword. Index 1 is the element
    // that the keyword TOP sets.
    swgoff(7, 1);
    const int d = wglab(m, "d");
    EXPECT_EQ(view_of(d).x, 8 + 5);
    EXPECT_EQ(context()->widget_margins[1], 7);
    // A width of more characters than any window shows is held to the
    // widest window (32767 pixels), in a row, in a nested dialog and in
    // a ready-made one.
    swgwth(INT_MAX - 1);
    // Multiplying this count by the character width of 8 would overflow an int, so the limit has
    // to be applied before or in a wider type.
    swgmrg(0, "LEFT");
    const int wide = wgbas(m, "HORI");
    const int e1 = wglab(wide, "e1"), e2 = wglab(wide, "e2");
    EXPECT_EQ(view_of(e1).width, 32767);
    // The limit holds for the width of a widget and not for its position, so the second label
    // starts beyond 32767.
    EXPECT_EQ(view_of(e2).x, view_of(e1).x + 32767 + 16);
    const int nested = wgini("VERT");
    EXPECT_EQ(view_of(wglab(nested, "f")).width, 32767);
    EXPECT_EQ(dwglis("pick", "a|b", 1), 1);
    // A font 26985 pixels high makes dialogs of gigapixels; the windows
    // that only take their events hold no picture of that size.
    swgfnt("Arial", 26985);
    EXPECT_EQ(dwglis("pick", "a|b", 2), 2);
    wglab(wgini("VERT"), "tall");
    reawgt();
    VxWindow *windows[16];
    const int n = vx_headless_windows(windows, 16);
    // Three dialogs are open by now: the first, the nested one and the tall one. The windows of
    // the ready-made dialogs are gone again, or the count would be higher.
    EXPECT_EQ(n, 3);
    for (int i = 0; i < n; ++i) EXPECT_EQ(windows[i]->surface.width * windows[i]->surface.height, 1) << i;
    // A font higher than any window is shown and measured at the tallest
    // window's height.
    for (const int height : {INT_MAX, INT_MIN}) {
        // Both signs have to end at the same height. INT_MIN has no positive counterpart in an
        // int, so simply negating it would overflow.
        swgfnt("Arial", height);
        EXPECT_EQ(context()->widget_char_height, 32767) << height;
        EXPECT_EQ(dwglis("pick", "a|b", 2), 2) << height;
    }
}

TEST_F(WidgetSettings, PositionAndSizeServeOneDialogOnly)
{
    // Both settings have to come before wgini, since they are used up by the next dialog that
    // opens.
    swgpos(100, 200);
    swgsiz(300, 150);
    int m = wgini("VERT");
    wglab(m, "fixed");
    reawgt();
    VxWidgetView d = view_of(m);
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.y, 200);
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.height, 150);
    wgfin();
    m = wgini("VERT");
    wglab(m, "free");
    reawgt();
    d = view_of(m);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    // With the size no longer in force the dialog fits its content: a label of 20 * 8 = 160 pixels
    // plus twice 16 gives 192.
    EXPECT_EQ(d.width, 160 + 2 * 16);
    wgfin();
    // swgwin gives both; POSI CENT centres the next windows, swgpos ends it.
    swgwin(10, 20, 400, 100);
    EXPECT_EQ(context()->widget_position_set, 1);
    EXPECT_EQ(context()->widget_size_set, 1);
    swgopt("CENT", "POSI");
    m = wgini("VERT");
    reawgt();
    d = view_of(m);
    // Centring overrules the position 10, 20 given by swgwin but keeps its size, so the window
    // lands at 760, 490.
    EXPECT_EQ(d.x, (1920 - 400) / 2);
    EXPECT_EQ(d.y, (1080 - 100) / 2);
    wgfin();
    swgpos(5, 6);
    EXPECT_EQ(context()->widget_centre, 0);
    // MAIN FULL: the whole screen.
    swgopt("FULL", "MAIN");
    m = wgini("VERT");
    reawgt();
    d = view_of(m);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.width, 1920);
    EXPECT_EQ(d.height, 1080);
}

TEST_F(WidgetSettings, TitleHelpMenuAndWindowType)
{
    // These settings are read when wgini builds the window and its menu, so they must all precede
    // it. The '|' in the help text separates lines and shows up as a line break in the box.
    swgtit("Settings");
    swghlp("first line|second line");
    swgpop("NOQU");
    swgtyp("NORE", "MAIN");
    const int m = wgini("VERT");
    const VxWidgetView d = view_of(m);
    EXPECT_EQ(d.text, "Settings");
    EXPECT_NE(d.style & VX_STYLE_FIXED_SIZE, 0u);
    EXPECT_FALSE(ti::menu("&Quit"));
    // The helper tells whether the menu has the item and, if so, picks it. The box does not appear
    // until doevnt handles that event, and it takes the dialog's title as its caption.
    ASSERT_TRUE(ti::menu("&Help"));
    doevnt();
    EXPECT_EQ(ti::last_box(), "Settings: first line\nsecond line");
    wgfin();
    // Without help in the menu, and a title of at most 132 characters.
    swgpop("NOHE");
    swgtit(std::string(200, 'x').c_str());
    const int m2 = wgini("VERT");
    EXPECT_FALSE(ti::menu("&Help"));
    EXPECT_EQ(view_of(m2).text, std::string(132, 'x'));
}

TEST_F(WidgetSettings, BackgroundBitmapIsCheckedWhenSet)
{
    swgopt("/nonexistent/background.bmp", "BACK");
    EXPECT_EQ(ti::last_box(), "swgopt: >>>> Cannot load bitmap file!");
    EXPECT_EQ(context()->widget_background_set, 0);
    // A 2 x 1 picture of 24 bits.
    const std::string path = ::testing::TempDir() + "widget_background.bmp";
    // Rows of a BMP file are padded to a multiple of four bytes, so two pixels of three bytes take
    // 8 bytes and not 6.
    const unsigned char bmp[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
        0, 0, 255, 255, 0, 0, 0, 0,                                  // one row
    };
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp, 1, sizeof bmp, f);
    // The file has to be closed before swgopt opens it, or the bytes could still sit in the
    // stream's buffer.
    std::fclose(f);
    ti::clear_boxes();
    swgopt(path.c_str(), "BACK");
    EXPECT_TRUE(ti::boxes().empty()) << box_lines().front();
    EXPECT_EQ(context()->widget_background_set, 1);
    // A later failure leaves no bitmap.
    swgopt(__FILE__, "BACK");
    EXPECT_EQ(context()->widget_background_set, 0);
    EXPECT_EQ(context()->widget_background, nullptr);
    std::remove(path.c_str());
}
