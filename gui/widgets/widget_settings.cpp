// Dialog settings: the options that later widget calls read (how the next
// widgets look, where the next dialog goes and what its menu holds, how
// texts are coded and checked), and the widget font with its cache.
//
// Every setter works at any plot level, with or without a dialog; a
// refused value shows its box and leaves the option as it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"

// A font of the widget font cache: what the toolkit is asked for, its
// measures, and the controls that were given it (a font that a control
// still shows is never released while the control lives).
struct WidgetFont {
    // swgfnt derives this from the requested name: "Arial", "Courier New", or the first 30 UTF-16
    // units of the name itself. It stays empty when the UTF-8 conversion fails.
    std::string face;  // UTF-8
    // Kept exactly as asked, because swgfnt compares it when it searches the cache; spec_of limits
    // it on the way to the toolkit.
    int32_t height;
    bool bold, italic;
    int32_t char_width, line_height;
    // Filled by vx_widget_apply_font and pruned by font_in_use, which compares the pointers
    // without following them, so an entry may outlast its control.
    std::vector<VxWidget *> users;
    // Links the list that starts at widget_fonts_retired; drop_font sets it when the font leaves
    // its cache slot.
    WidgetFont *next_retired;
};

namespace {

// The upper-cased first n characters of name, blank-padded.
std::string key_of(const char *name, std::size_t n)
{
    // Starting from blanks makes short and long spellings comparable: with n = 4, "head" gives
    // "HEAD", "background" gives "BACK" and a null name gives four blanks.
    std::string key(n, ' ');
    for (std::size_t i = 0; i < n && name != nullptr && name[i] != '\0'; ++i) {
        const char c = name[i];
        key[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

// The position of name among names (each n characters long, the lists
// blank-padded), else -1 with the box naming the argument as written.
int name_index(const char *const *names, int count, std::size_t n, const char *name, const char *caption)
{
    // Both sides go through key_of, so a caller's list may hold names shorter than n, and case
    // does not matter in either.
    const std::string key = key_of(name, n);
    for (int k = 0; k < count; ++k)
        if (key == key_of(names[k], n)) return k;
    const std::string box = std::string("Not allowed parameter ") + (name != nullptr ? name : "");
    qqShowError(box.c_str(), caption);
    return -1;
}

// The 0-based position of a keyword in list, else -1 (the box shown).
int keyword(const char *list, const char *value, const char *caption)
{
    // Keywords stand five characters apart, four letters and a plus sign. "STAN+TOP " has 9
    // characters, so (9 + 4) / 5 = 2; the list ending in "+OCT" has 68, so 72 / 5 = 14.
    const int n = static_cast<int>((std::strlen(list) + 4) / 5);  // the last keyword may be short
    // qqGetOptionIndex counts from 1 and gives 0 for no match, after showing the box; the
    // subtraction turns that into a position usable as an array index, or -1.
    return qqGetOptionIndex(list, n, value, caption) - 1;
}

int32_t screen_width()
{
    int w = 0, h = 0;
    getscr(&w, &h);
    return w;
}

bool font_in_use(const WidgetContext *ctx, WidgetFont *f)
{
    // Controls that are gone are forgotten on the way.
    auto alive = [ctx](VxWidget *w) {
        // A control counts as alive while its pointer stands among the first widget_count windows,
        // so this test needs the window table and the count to be still valid.
        for (int i = 0; i < ctx->widget_count; ++i)
            if (ctx->widget_windows[i] == w) return true;
        return false;
    };
    f->users.erase(std::remove_if(f->users.begin(), f->users.end(), [&](VxWidget *w) { return !alive(w); }),
                   f->users.end());
    return !f->users.empty();
}

// A font leaves the cache: released at once, or kept until the end of the
// dialogs while a control shows it.
void drop_font(WidgetContext *ctx, WidgetFont *f)
{
    if (f == nullptr) return;
    // Cleared before the font goes, so that vx_widget_apply_font cannot give a retired or deleted
    // font to a later widget.
    if (ctx->widget_font_chosen == f) ctx->widget_font_chosen = nullptr;
    if (font_in_use(ctx, f)) {
        // The font is pushed on the front of the retired list; from here on
        // vx_widget_release_fonts is what deletes it, since no cache slot points at it any more.
        f->next_retired = ctx->widget_fonts_retired;
        ctx->widget_fonts_retired = f;
        return;
    }
    delete f;
}

void measure_default(WidgetContext *ctx) { vx_tk()->metrics(&ctx->widget_char_width, &ctx->widget_char_height); }

// These two numbers are the units swgspc multiplies by. Spacing already turned into pixels is not
// recomputed when they change.
void measure(WidgetContext *ctx, const WidgetFont *f)
{
    ctx->widget_char_width = f->char_width;
    ctx->widget_char_height = f->line_height;
}

// The search is case-sensitive: "Arial Bold" contains "Bold", but "Arial bold" does not.
bool contains(const std::u16string &s, const char16_t *t) { return s.find(t) != std::u16string::npos; }

// What the toolkit shows and measures of a font. No window is taller than
// 32767 pixels: a font taller than that would only make the layout's sums
// overflow (the cache keeps the height asked for).
VxFontSpec spec_of(const WidgetFont &f)
{
    // The spec borrows the character buffer of f.face, so it must not be used after f is changed
    // or deleted. A height of 40000 reaches the toolkit as 32767, and -40000 as -32767.
    return VxFontSpec{f.face.c_str(), std::clamp(f.height, -32767, 32767), f.bold, f.italic};
}

} // namespace

// ---- Fonts --------------------------------------------------------------------------

void vx_widget_apply_font(WidgetContext *ctx, VxWidget *w)
{
    // Both tests are needed: after a font failed to load, the choice can still be kFontOwn while
    // no font is chosen, and the control then keeps the font it has.
    if (ctx->widget_font_choice != kFontOwn || ctx->widget_font_chosen == nullptr || w == nullptr) return;
    WidgetFont *f = ctx->widget_font_chosen;
    const VxFontSpec spec = spec_of(*f);
    vx_tk()->set_font(w, &spec);
    // This entry is what makes drop_font retire the font instead of deleting it while w exists.
    f->users.push_back(w);
}

// Deletes cached and retired fonts alike without looking at their users, so it belongs where no
// control needs them any more. The character metrics and widget_font_choice are left to the
// caller.
void vx_widget_release_fonts(WidgetContext *ctx)
{
    // The loop covers all slots, not just the counted ones; empty slots hold null, which delete
    // and free accept.
    for (int i = 0; i < kWidgetFonts; ++i) {
        delete ctx->widget_font_cache[i];
        ctx->widget_font_cache[i] = nullptr;
        std::free(ctx->widget_font_cache_names[i]);
        ctx->widget_font_cache_names[i] = nullptr;
    }
    for (WidgetFont *f = ctx->widget_fonts_retired; f != nullptr;) {
        // The link is read before the delete, because it lies inside the font being deleted.
        WidgetFont *next = f->next_retired;
        delete f;
        f = next;
    }
    ctx->widget_fonts_retired = nullptr;
    ctx->widget_font_cache_count = 0;
    ctx->widget_font_chosen = nullptr;
}

// Returns the font state to its start. The choice leaves kFontNone when swgfnt first stores a
// font, so with kFontNone there is no cache to release.
void vx_widget_end_fonts(WidgetContext *ctx)
{
    if (ctx->widget_font_choice == kFontNone) return;
    const bool own = ctx->widget_font_choice == kFontOwn;
    vx_widget_release_fonts(ctx);
    // After "STANDARD" the toolkit's metrics are already back, so they are fetched again only when
    // an own font was in force.
    if (own) measure_default(ctx);
    ctx->widget_font_choice = kFontNone;
}

// Chooses the font for later widgets. "STANDARD" in any case returns to the toolkit's own; any
// other name is looked up in the cache together with the height, and a miss is measured and
// stored. The cached name is the full text, so "Arial" at heights 20 and 24 takes two slots.
void swgfnt(const char *name, int height)
{
    WidgetContext *ctx = qqInitWidgets("swgfnt");
    if (ctx == nullptr) return;
    // Measured by the toolkit that will show the font: a display's, also
    // before the first dialog opens it.
    vx_tk_choose();
    char16_t *wide = qqGetUnicode(ctx, name, ctx->widget_coding);
    if (wide == nullptr) return;
    // The copy lets the converted block be freed here, before the many returns below.
    const std::u16string text(wide);
    std::free(wide);
    std::u16string upper = text.substr(0, 80);
    for (char16_t &c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (upper == u"STANDARD") {
        // With no own font in force there is nothing to undo. The cache stays filled, so choosing
        // an earlier font again needs no new measuring.
        if (ctx->widget_font_choice == kFontOwn) {
            ctx->widget_font_chosen = nullptr;
            measure_default(ctx);
            ctx->widget_font_choice = kFontStandard;
        }
        return;
    }
    for (int i = 0; i < ctx->widget_font_cache_count; ++i) {
        WidgetFont *f = ctx->widget_font_cache[i];
        if (f == nullptr || f->height != height || ctx->widget_font_cache_names[i] == nullptr) continue;
        // The comparison is exact, case included: "Arial" and "arial" are separate entries even at
        // the same height.
        if (text != ctx->widget_font_cache_names[i]) continue;
        ctx->widget_font_chosen = f;
        ctx->widget_font_choice = kFontOwn;
        measure(ctx, f);
        return;
    }
    int slot;
    if (ctx->widget_font_cache_count == kWidgetFonts) {
        // The last slot gives way; a font that controls still show leaves
        // the cache but is kept until the dialogs end.
        slot = kWidgetFonts - 1;
        drop_font(ctx, ctx->widget_font_cache[slot]);
        ctx->widget_font_cache[slot] = nullptr;
        std::free(ctx->widget_font_cache_names[slot]);
        ctx->widget_font_cache_names[slot] = nullptr;
        // Lowering the count at once keeps the cache consistent if measuring or storing the new
        // font fails below: the emptied slot is then simply free.
        ctx->widget_font_cache_count = slot;
    } else {
        slot = ctx->widget_font_cache_count;
    }
    auto *f = new WidgetFont{};
    f->height = height;
    // Style comes from words in the name: "Courier Bold Italic" sets both flags and, by the tests
    // below, asks for the face "Courier New".
    f->bold = contains(text, u"Bold");
    f->italic = contains(text, u"Italic");
    std::u16string face;
    // The exception for "Unicode" lets a name such as "Arial Unicode MS" reach the toolkit as
    // written instead of being shortened to "Arial".
    if (contains(text, u"Arial") && !contains(text, u"Unicode")) face = u"Arial";
    else if (contains(text, u"Courier")) face = u"Courier New";
    else face = text.substr(0, 30);
    char *utf8 = vx_widget_utf8(face.c_str());
    f->face = utf8 != nullptr ? utf8 : "";
    std::free(utf8);
    const VxFontSpec spec = spec_of(*f);
    // Measured before anything enters the cache, so a font the toolkit refuses leaves no entry
    // behind.
    if (!vx_tk()->font_measure(&spec, &f->char_width, &f->line_height)) {
        delete f;
        // Later widgets show the toolkit's own font until one is chosen.
        ctx->widget_font_chosen = nullptr;
        qqShowError("Font cannot be loaded", "swgfnt");
        return;
    }
    // Allocated with calloc because the cache names are released with free; the one extra zeroed
    // element ends the text that the cache search compares.
    auto *stored = static_cast<char16_t *>(std::calloc(text.size() + 1, sizeof(char16_t)));
    if (stored == nullptr) {
        delete f;
        qqShowError("Not enough memory", "swgfnt");
        return;
    }
    std::copy(text.begin(), text.end(), stored);
    ctx->widget_font_cache_names[slot] = stored;
    ctx->widget_font_cache[slot] = f;
    // Raised after name and font are both in place, so a counted slot has both.
    ctx->widget_font_cache_count = slot + 1;
    ctx->widget_font_chosen = f;
    ctx->widget_font_choice = kFontOwn;
    measure(ctx, f);
}

// ---- Options ----------------------------------------------------------------------

void swgopt(const char *value, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgopt");
    if (ctx == nullptr) return;
    // Every name here needs a branch of its own (BACK, PBAR, MAIN) or a row in fields. The 19
    // passed below must follow the length of this list.
    static const char *const names[] = {"POSI", "FILE", "BACK", "MASK", "DWGF", "DIAL", "CALL",
                                        "SCRO", "CLOS", "EDIT", "FRAM", "HEAD", "BORD", "PBAR",
                                        "VERI", "SEPA", "SLID", "CODI", "MAIN"};
    const int which = name_index(names, 19, 4, option, "swgopt");
    if (which < 0) return;
    // Taken from the list and not from the argument, so the comparisons below see four upper-case
    // letters whatever the caller wrote.
    const std::string opt = names[which];
    if (opt == "BACK") {
        // A picture set before goes first, even when the new one fails.
        vx_widget_drop_background(ctx);
        char16_t *wide = qqGetUnicode(ctx, value, ctx->widget_coding);
        if (wide == nullptr) return;
        char *path = vx_widget_utf8(wide);
        std::free(wide);
        const bool read = path != nullptr && vx_widget_load_background(ctx, path);
        std::free(path);
        if (!read) qqShowError("Cannot load bitmap file", "swgopt");
        return;
    }
    struct Field {
        const char *name, *list;
        uint8_t WidgetContext::*field;
    };
    // The stored value is the keyword's position, so reordering a list changes what the readers of
    // the field get. Orders differ between rows: "BOTH" stores 3 for HEAD but 1 for BORD. DWGF and
    // DIAL write the same field.
    static const Field fields[] = {
        {"POSI", "STAN+CENT", &WidgetContext::widget_centre},
        {"FILE", "NOFI+FIEL", &WidgetContext::widget_file_field},
        {"MASK", "STAN+USER", &WidgetContext::widget_mask_option},
        {"DWGF", "STAN+TOP ", &WidgetContext::widget_dialog_topmost},
        {"DIAL", "STAN+TOP ", &WidgetContext::widget_dialog_topmost},
        {"CALL", "RETU+CHAN+BOTH", &WidgetContext::widget_text_callback},
        {"SCRO", "BUTT+TRAC+END ", &WidgetContext::widget_scale_callback},
        {"CLOS", "QUIT+OK  ", &WidgetContext::widget_close_option},
        {"EDIT", "OFF +ON  ", &WidgetContext::widget_table_edit},
        {"FRAM", "OFF +ON  ", &WidgetContext::widget_frame_option},
        {"HEAD", "NONE+COLU+ROWS+BOTH", &WidgetContext::widget_table_header},
        {"BORD", "NONE+BOTH+ROWS+COLU", &WidgetContext::widget_table_border},
        {"VERI", "NONE+INTE+FLOA+DLOA+EFLO+DIGI+ALPH+NALP+EMAI+TIME+DATE+PHON+HEXA+OCT",
         &WidgetContext::widget_verify_mask},
        {"SEPA", "STAN+SING+DOUB+DASH+DDAS", &WidgetContext::widget_sep_style},
        {"SLID", "VALU+NOVA", &WidgetContext::widget_slider_option},
        {"CODI", "ANSI+UTF8+RUSS+GREE", &WidgetContext::widget_coding},
    };
    if (opt == "PBAR") {
        const int k = keyword("NOSM+SMOO+NOBA+BACK+NOFR+FRAM+NOLA+LABE", value, "swgopt");
        if (k < 0) return;
        static uint8_t WidgetContext::*const pairs[] = {&WidgetContext::widget_pbar_smooth,
                                                        &WidgetContext::widget_pbar_background,
                                                        &WidgetContext::widget_pbar_frame,
                                                        &WidgetContext::widget_pbar_label};
        // Keywords come in pairs, off before on: half the position picks the field and the
        // remainder is the value. "FRAM" is position 5, so 5 / 2 = 2 picks widget_pbar_frame and 5
        // % 2 = 1 turns it on.
        ctx->*pairs[k / 2] = static_cast<uint8_t>(k % 2);
        return;
    }
    if (opt == "MAIN") {
        if (keyword("FULL", value, "swgopt") < 0) return;
        int w = 0, h = 0;
        getscr(&w, &h);
        // Has the same effect as swgwin with the origin and the whole screen; the size is the
        // screen's at this moment.
        ctx->widget_x = ctx->widget_y = 0;
        ctx->widget_size_x = w;
        ctx->widget_size_y = h;
        ctx->widget_position_set = ctx->widget_size_set = 1;
        ctx->widget_centre = 0;
        return;
    }
    for (const Field &f : fields) {
        if (opt != f.name) continue;
        const int k = keyword(f.list, value, "swgopt");
        if (k >= 0) ctx->*f.field = static_cast<uint8_t>(k);
        return;
    }
}

// The type is matched on its first three letters, so "LIST" and "LIS" are the same. Both arguments
// are checked before anything is written.
void swgtyp(const char *value, const char *type)
{
    WidgetContext *ctx = qqInitWidgets("swgtyp");
    if (ctx == nullptr) return;
    struct Type {
        const char *name, *list;
        uint8_t WidgetContext::*field;
    };
    static const Type types[] = {
        {"LIS", "AUTO+SCRO+NOSC+VSCR", &WidgetContext::widget_list_option},
        {"BOX", "VERT+HORI+GRID", &WidgetContext::widget_box_option},
        {"SCA", "HORI+VERT", &WidgetContext::widget_scale_option},
        {"DRA", "NOSC+SCRO", &WidgetContext::widget_draw_option},
        {"PBA", "HORI+VERT", &WidgetContext::widget_pbar_option},
        {"TAB", "AUTO+SCRO+NOSC", &WidgetContext::widget_table_option},
        {"MAI", "NOSC+SCRO+RESI+NORE", nullptr},
        {"FIL", "OPEN+SAVE", &WidgetContext::widget_file_save},
        {"SEP", "HORI+VERT", &WidgetContext::widget_sep_option},
        {"POP", "MENU+STRI", &WidgetContext::widget_popup_option},
        {"TEX", "EDIT+NOED+PASS", &WidgetContext::widget_text_option},
    };
    // The names are drawn from the table itself so that a position found in one is valid in the
    // other; 11 is the number of rows in both places.
    const char *names[11];
    for (int k = 0; k < 11; ++k) names[k] = types[k].name;
    const int which = name_index(names, 11, 3, type, "swgtyp");
    if (which < 0) return;
    const Type &t = types[which];
    const int k = keyword(t.list, value, "swgtyp");
    if (k < 0) return;
    // The MAI row has no single field because its list holds two separate choices: NOSC and SCRO
    // (0 and 1) go to widget_main_scroll, RESI and NORE (2 and 3) become 0 and 1 in
    // widget_main_fixed.
    if (t.field != nullptr) {
        ctx->*t.field = static_cast<uint8_t>(k);
    } else if (k < 2) {
        ctx->widget_main_scroll = static_cast<uint8_t>(k);
    } else {
        ctx->widget_main_fixed = static_cast<uint8_t>(k - 2);
    }
}

void swgiop(int n, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgiop");
    if (ctx == nullptr) return;
    const int k = keyword("LIST+TABL+DLIS+VMAR+HMAR+ICON", option, "swgiop");
    if (k < 0) return;
    // The sign is tested for the two row counts alone. Other options take any n, and the icon even
    // starts at -1.
    if ((k == 0 || k == 1) && n <= 0) {
        qqShowError("Non positive parameter ", "swgiop");
        return;
    }
    switch (k) {
    case 0: ctx->widget_list_rows = n; break;
    case 1: ctx->widget_table_rows = n; break;
    case 2: ctx->widget_dlist_width = n; break;
    case 5: ctx->widget_icon = n; break;
    default: break;  // VMAR and HMAR: accepted, nothing kept
    }
}

void swgjus(const char *justification, const char *item)
{
    WidgetContext *ctx = qqInitWidgets("swgjus");
    if (ctx == nullptr) return;
    const int j = keyword("LEFT+CENT+RIGH", justification, "swgjus");
    if (j < 0) return;
    const int k = keyword("LABE+BUTT+TABL", item, "swgjus");
    if (k < 0) return;
    // The order must follow the keywords LABE, BUTT, TABL: swgjus("RIGH", "TABL") has j = 2 and k
    // = 2 and stores 2 in widget_table_justify.
    uint8_t WidgetContext::*const fields[] = {&WidgetContext::widget_label_justify,
                                              &WidgetContext::widget_button_justify,
                                              &WidgetContext::widget_table_justify};
    ctx->*fields[k] = static_cast<uint8_t>(j);
}

void swgclr(double r, double g, double b, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgclr");
    if (ctx == nullptr) return;
    const int k = keyword("BACK+FORE+SCRO+LTEX+PBAR+RESE", option, "swgclr");
    if (k < 0) return;
    if (k == 5) {
        // RESE drops the flags and leaves the old colour values in place, unread by qqSetWidget
        // while their flags are 0. The three components are ignored, even out of range.
        std::fill(std::begin(ctx->widget_colour_set), std::end(ctx->widget_colour_set), uint8_t{0});
        return;
    }
    const double rgb[3] = {r, g, b};
    int32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        // NaN fails both comparisons and is refused with the rest.
        if (!(rgb[c] >= -0.00001 && rgb[c] <= 1.00001)) {
            qqShowError("Not allowed parameter", "swgclr");
            return;
        }
        // Red goes in the lowest byte and each component is rounded: (1, 0.5, 0) gives 255, 128
        // and 0, so the colour is 0x0080FF. The small tolerance in the check still rounds to 0 or
        // 255.
        colour |= (static_cast<int32_t>(rgb[c] * 255.0 + 0.5) & 0xFF) << (8 * c);
    }
    ctx->widget_colours[k] = colour;
    ctx->widget_colour_set[k] = 1;
}

void swgpop(const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgpop");
    if (ctx == nullptr) return;
    const int k = keyword("NOOK+NOQU+NOHE+OK  +QUIT+HELP", option, "swgpop");
    if (k < 0) return;
    uint8_t WidgetContext::*const fields[] = {&WidgetContext::widget_menu_ok, &WidgetContext::widget_menu_quit,
                                              &WidgetContext::widget_menu_help};
    // The first three keywords switch off and the last three switch on, in the same order: "QUIT"
    // is position 4, so 4 % 3 = 1 picks widget_menu_quit and 4 / 3 = 1 sets it.
    ctx->*fields[k % 3] = static_cast<uint8_t>(k / 3);
}

void swghlp(const char *text)
{
    WidgetContext *ctx = qqInitWidgets("swghlp");
    if (ctx == nullptr) return;
    // The context owns the help text; the previous one is freed before its pointer is overwritten,
    // and qqdfree frees the last.
    std::free(ctx->widget_help);
    ctx->widget_help = qqGetUnicode(ctx, text, ctx->widget_coding);
    if (ctx->widget_help == nullptr) return;
    // The separator starts as '|', so "First|Second" is kept as two lines. The text is changed in
    // place, at the same length.
    for (char16_t *p = ctx->widget_help; *p != 0; ++p)
        if (*p == static_cast<char16_t>(ctx->widget_separator)) *p = u'\n';
}

void swgtit(const char *text)
{
    WidgetContext *ctx = qqInitWidgets("swgtit");
    if (ctx == nullptr) return;
    char16_t *wide = qqGetUnicode(ctx, text, ctx->widget_coding);
    if (wide == nullptr) return;
    qqCopyUnicode(ctx->widget_title, wide, kWidgetTitle - 1);
    std::free(wide);
    ctx->widget_title_set = 1;
}

// Takes any coordinates. An explicit position and centring exclude each other here, so the latter
// is switched off; a later "CENT" for POSI switches it on again.
void swgpos(int x, int y)
{
    WidgetContext *ctx = qqInitWidgets("swgpos");
    if (ctx == nullptr) return;
    ctx->widget_x = x;
    ctx->widget_y = y;
    ctx->widget_position_set = 1;
    ctx->widget_centre = 0;
}

// Leaves position and centring alone, so a fixed size can be combined with a centred dialog.
void swgsiz(int width, int height)
{
    WidgetContext *ctx = qqInitWidgets("swgsiz");
    if (ctx == nullptr) return;
    ctx->widget_size_x = width;
    ctx->widget_size_y = height;
    ctx->widget_size_set = 1;
}

void swgwin(int x, int y, int width, int height)
{
    WidgetContext *ctx = qqInitWidgets("swgwin");
    if (ctx == nullptr) return;
    ctx->widget_x = x;
    ctx->widget_y = y;
    ctx->widget_size_x = width;
    ctx->widget_size_y = height;
    ctx->widget_position_set = ctx->widget_size_set = 1;
    ctx->widget_centre = 0;
}

void swgmrg(int n, const char *option)
{
    WidgetContext *ctx = qqInitWidgets("swgmrg");
    if (ctx == nullptr) return;
    const int k = keyword("LEFT+TOP +RIGH+BOTT", option, "swgmrg");
    // LEFT, TOP, RIGH and BOTT are elements 0 to 3 of the array that swgoff fills by number. Any n
    // is stored, negative ones too.
    if (k >= 0) ctx->widget_margins[k] = n;
}

void swgoff(int n, int i)
{
    WidgetContext *ctx = qqInitWidgets("swgoff");
    if (ctx == nullptr || i < 0 || i > 3) return;
    ctx->widget_margins[i] = n;
}

void swgwth(int n)
{
    WidgetContext *ctx = qqInitWidgets("swgwth");
    if (ctx == nullptr) return;
    if (n == 0 || n < -100) {
        qqShowError("Bad value", "swgwth");
        return;
    }
    ctx->widget_width = n;
}

void swgspc(double h, double v)
{
    WidgetContext *ctx = qqInitWidgets("swgspc");
    if (ctx == nullptr) return;
    // Written as negated comparisons so that NaN is refused as well; the extra 0.001 lets a value
    // meant as -100 pass in spite of rounding.
    if (!(h >= -100.001) || !(v >= -100.001)) {
        qqShowError("Bad value", "swgspc");
        return;
    }
    ctx->widget_hspace = static_cast<float>(h);
    ctx->widget_vspace = static_cast<float>(v);
    // Pixels from the metrics of this moment; a negative value is a
    // percentage of the screen width, in both directions.
    const auto pixels = [](double space, int32_t unit) -> int16_t {
        // With a screen 1920 pixels wide, -2 gives 2 * 1920 / 100 = 38.4, cut to 38; 4 with
        // characters 8 pixels wide gives 32.
        const double px = space < -0.001 ? -space * screen_width() / 100.0 : space * unit;
        // Limited before the cast, since converting a double outside the int16_t range is
        // undefined.
        return static_cast<int16_t>(std::clamp(px, -32768.0, 32767.0));
    };
    ctx->widget_hspace_px = pixels(h, ctx->widget_char_width);
    ctx->widget_vspace_px = pixels(v, ctx->widget_char_height);
}

void swgstp(double step)
{
    WidgetContext *ctx = qqInitWidgets("swgstp");
    if (ctx == nullptr) return;
    // Refuses NaN along with zero and negative steps. The initial -1 therefore cannot be set again
    // through this call.
    if (!(step > 0.0)) {
        qqShowError("Non positive paramter", "swgstp");
        return;
    }
    ctx->widget_scale_step = static_cast<float>(step);
}

void swgdrw(double ratio)
{
    WidgetContext *ctx = qqInitWidgets("swgdrw");
    if (ctx == nullptr) return;
    if (!(ratio > 0.0)) {
        qqShowError("Non positive paramter", "swgdrw");
        return;
    }
    ctx->widget_draw_ratio = static_cast<float>(ratio);
}

void swgmod(const char *mode)
{
    WidgetContext *ctx = qqInitWidgets("swgmod");
    if (ctx == nullptr) return;
    // The keyword is checked and its position dropped: an unknown mode shows the box, a known one
    // changes nothing.
    keyword("AUTO+XWIN+ASCI", mode, "swgmod");
}
