// The creators of images, icons, lists, command buttons, scales, progress
// bars, file widgets, radio boxes, separators and menus on the headless
// toolkit (characters 8 x 16): their entries, places and pictures, what
// the user's scrolling, clicks and choices do, and the boxes of bad input.
#include <climits>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "gui/widgets/widget_events.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/spawn.h"
#include "platform/toolkit_headless.h"
#include "support/capture.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;
using ti::view_of;

// The sizes start at 0, so a toolkit call that fills nothing in comes back as an empty vector of 0
// x 0. Either size pointer may be left null when the caller doesn't need it.
std::vector<uint8_t> picture_of(int id, int32_t *w = nullptr, int32_t *h = nullptr)
{
    std::vector<uint8_t> px;
    int32_t pw = 0, ph = 0;
    vx_tkh_picture(vx_tkh_find(id), &px, &pw, &ph);
    if (w != nullptr) *w = pw;
    if (h != nullptr) *h = ph;
    return px;
}

// The colour 0x00BBGGRR of a pixel of a picture w pixels wide; -1 when it
// is transparent.
int32_t pixel(const std::vector<uint8_t> &px, int w, int x, int y)
{
    // Rows follow one another without padding, 4 bytes a pixel, red first: in a picture 2 pixels
    // wide, (1, 0) starts at byte 4 and (0, 1) at byte 8. x must stay below w, since a larger x
    // lands in the next row and still passes the size test below.
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
    // No colour can equal -1, because three bytes give at most 0xFFFFFF. A partly transparent
    // pixel counts as a colour; only alpha 0 or a place beyond the data gives -1.
    if (at + 3 >= px.size() || px[at + 3] == 0) return -1;
    return px[at] | px[at + 1] << 8 | px[at + 2] << 16;
}

// The callbacks' log. It is global because a widget callback is a plain function that receives
// just the widget id. SetUp empties it, and a test that runs several cases has to empty it again
// between them.
std::vector<std::string> g_seen;
void seen(int id) { g_seen.push_back("cb " + std::to_string(id)); }

// Shared ground of the tests below. They set options straight in the widget context, and some end
// with an option still changed, such as widget_pbar_option or widget_file_field, so the delglb
// calls before and after each test are what keep the tests apart.
class WidgetComposites : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        ti::clear_boxes();
        vx_tkh_clear_file_requests();
        g_seen.clear();
    }
    void TearDown() override
    {
        // Closes dialogs that a test left open, either because it has no wgfin or because an
        // ASSERT ended it early. The context is fetched anew in each round, and the limit of nine
        // rounds keeps a level that never falls from hanging the run.
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
        vx_tkh_clear_file_requests();
    }
    // A FORM dialog with the next widget at (x, y), w x h.
    int form(int x, int y, int w, int h)
    {
        // The dialog has to come first: at() writes into the widget context, and its figures are
        // meant for the next widget inside the form, not for the form.
        const int m = wgini("FORM");
        at(x, y, w, h);
        return m;
    }
    // Sets the place and size fields directly. There is no null check, so a context must already
    // exist, which is why the tests call this after wgini.
    void at(int x, int y, int w, int h)
    {
        WidgetContext *ctx = context();
        ctx->widget_x = x;
        ctx->widget_y = y;
        ctx->widget_size_x = w;
        ctx->widget_size_y = h;
    }
};

} // namespace

TEST_F(WidgetComposites, ListScrollModesAndHeights)
{
    // In AUTO the bars come with the ninth item: 8 items have none, 9 have both. The height is 9
    // lines in AUTO, SCRO and VSCR whatever the number of items here, while NOSC grows with the
    // list: 12 items give 13 lines. SCRO and VSCR also keep their bars when 3 items would fit.
    struct Case {
        int option;  // 0 AUTO, 1 SCRO, 2 NOSC, 3 VSCR
        int items;
        bool vertical_bar, horizontal_bar, kept;
        int lines;  // height in lines
    } cases[] = {
        {0, 9, true, true, false, 9},  {0, 8, false, false, false, 9}, {1, 3, true, true, true, 9},
        {2, 12, false, false, false, 13}, {3, 3, true, false, true, 9},
    };
    for (const Case &c : cases) {
        const int m = wgini("VERT");
        context()->widget_list_option = static_cast<uint8_t>(c.option);
        std::string list = "a";
        // The first item is the bare "a", so the loop starts at 1 to reach the wanted number: 3
        // items give "a|item1|item2".
        for (int k = 1; k < c.items; ++k) list += "|item" + std::to_string(k);
        const int id = wglis(m, list.c_str(), 2);
        ASSERT_GT(id, 0);
        const VxWidgetView v = view_of(id);
        EXPECT_EQ(v.items.size(), static_cast<std::size_t>(c.items));
        // The creators count list elements from 1 and the toolkit from 0, so element 2 shows as
        // selection 1.
        EXPECT_EQ(v.selection, 1);
        EXPECT_EQ(v.height, c.lines * 16) << c.option << " " << c.items;
        EXPECT_EQ((v.style & VX_STYLE_SCROLL) != 0, c.vertical_bar) << c.option << " " << c.items;
        EXPECT_EQ((v.style & VX_STYLE_HSCROLL) != 0, c.horizontal_bar) << c.option << " " << c.items;
        EXPECT_EQ((v.style & VX_STYLE_KEEP_BARS) != 0, c.kept) << c.option << " " << c.items;
        context()->widget_list_option = 0;
        wgfin();
    }
}

TEST_F(WidgetComposites, ListSelectionsAndTheirBoxes)
{
    const int m = wgini("VERT");
    // Element 0 means that nothing is selected. It isn't an error, so no box appears; the toolkit
    // reports -1 while the entry stores 0.
    const int none = wglis(m, "a|b|c", 0);
    EXPECT_EQ(view_of(none).selection, -1);
    // Widget ids start at 1 and the entries at 0, so the entry of a widget is found at id - 1
    // throughout these tests.
    EXPECT_EQ(context()->widget_entries[none - 1].value.i, 0);
    EXPECT_TRUE(ti::boxes().empty());
    // Element 4 of 3 brings the box, but the list is still made and falls back to its first
    // element, which the toolkit calls 0.
    const int beyond = wglis(m, "a|b|c", 4);
    EXPECT_EQ(ti::last_box(), "wglis: >>>> Selected list element out of range!");
    EXPECT_EQ(view_of(beyond).selection, 0);
    const int drop = wgdlis(m, "x|y", 2);
    // A drop list is as high as its items and three more lines: (2 + 3) * 16 = 80 pixels.
    EXPECT_EQ(view_of(drop).height, (2 + 3) * 16);
    EXPECT_EQ(context()->widget_entries[drop - 1].value2.i, view_of(drop).width);
    // The opened list's width: DLIS of swgiop in characters (8 pixels
    // headless) above 0, in pixels below 0, the control's own at 0.
    struct Drop {
        int dlis, pixels;
    } widths[] = {{0, 0}, {12, 96}, {-150, 150}};
    for (const Drop &d : widths) {
        swgiop(d.dlis, "DLIS");
        const int id = wgdlis(m, "x|y", 1);
        EXPECT_EQ(vx_tkh_drop_width(vx_tkh_find(id)), d.pixels) << d.dlis;
    }
    // Back to the control's own width, so that the lists made below don't inherit the last -150.
    swgiop(0, "DLIS");
    // Empty items and a list of separators only are items all the same.
    const int empties = wglis(m, "||", 1);
    EXPECT_EQ(view_of(empties).items, (std::vector<std::string>{"", "", ""}));
    // A separator beyond ASCII (swgmix) and items beyond ASCII.
    context()->widget_separator = 0xA7;
    // The input is in single bytes and the toolkit's texts are UTF-8, so the byte E9 comes back as
    // C3 A9. A letter placed right after a \x escape must not be a hex digit, or C++ reads it as
    // part of the escape; t and z are fine.
    const int odd = wglis(m, "x\xa7\xe9t\xe9\xa7z", 1);
    EXPECT_EQ(view_of(odd).items, (std::vector<std::string>{"x", "\xc3\xa9t\xc3\xa9", "z"}));
    context()->widget_separator = '|';
    const int accents = wglis(m, "\xe9|\xfc", 1);
    EXPECT_EQ(view_of(accents).items, (std::vector<std::string>{"\xc3\xa9", "\xc3\xbc"}));
    swgcbk(none, seen);
    // The user's choice counts from 1 like the creators, so choosing 3 stores 3 in the entry and
    // takes the place of the 0 it was created with.
    ASSERT_TRUE(ti::select(none, 3));
    doevnt();
    EXPECT_EQ(context()->widget_entries[none - 1].value.i, 3);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb " + std::to_string(none)}));
}

TEST_F(WidgetComposites, ImageLabelsKeepRowsAndChannels)
{
    // An "F" of 4 x 5 pixels, every pixel of its own colour, so that a
    // flipped row or a swapped channel shows.
    const int nw = 4, nh = 5;
    const char *shape[nh] = {"XXXX", "X...", "XXX.", "X...", "X..."};
    std::vector<unsigned char> rgb;
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            const bool on = shape[y][x] == 'X';
            // Red carries the column and the shape, green the row, and blue the shape again. Pixel
            // (2, 0) is on and becomes 202, 0, 1; pixel (1, 1) is off and becomes 11, 20, 99. Any
            // mix-up of rows, columns or channels therefore changes a number.
            rgb.push_back(static_cast<unsigned char>(on ? 200 + x : 10 + x));
            rgb.push_back(static_cast<unsigned char>(20 * y));
            rgb.push_back(static_cast<unsigned char>(on ? 1 : 99));
        }
    const int m = wgini("VERT");
    // The label and the button creator share one signature, so the same checks run on both. The
    // label is made first, which the id 3 after the loop depends on.
    for (auto creator : {wgimg, wgpimg}) {
        const int id = creator(m, "the F", rgb.data(), nw, nh);
        ASSERT_GT(id, 0);
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> px = picture_of(id, &w, &h);
        ASSERT_EQ(w, nw);
        ASSERT_EQ(h, nh);
        // The input has 3 bytes a pixel and the picture 4, so pixel 5 is compared from byte 15 of
        // the input with byte 20 of the picture. The added fourth byte has to be opaque.
        for (int k = 0; k < nw * nh; ++k) {
            EXPECT_EQ(px[4 * k], rgb[3 * k]) << k;
            EXPECT_EQ(px[4 * k + 1], rgb[3 * k + 1]) << k;
            EXPECT_EQ(px[4 * k + 2], rgb[3 * k + 2]) << k;
            EXPECT_EQ(px[4 * k + 3], 255) << k;
        }
        EXPECT_EQ(view_of(id).height, nh);
        char tip[32];
        vx_tk()->get_tooltip(vx_tkh_find(id), tip, sizeof tip);
        EXPECT_STREQ(tip, "the F");
    }
    // The dialog is widget 1, the image label 2 and the image button 3.
    EXPECT_EQ(view_of(3).type, VxWidgetType::PushButton);
}

TEST_F(WidgetComposites, BadImagesAndTipsWithoutText)
{
    const int m = wgini("VERT");
    const unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
    // Taken after wgini, so it already includes the dialog. A refused creator must leave the count
    // here, as a half-made entry would shift the ids of all later widgets.
    const int count = context()->widget_count;
    struct Case {
        int nw, nh;
        const char *box;
    } cases[] = {
        {0, 1, "wgimg: >>>> Non positive paramter!"},
        {2, -1, "wgimg: >>>> Non positive paramter!"},
        {100000, 100000, "wgimg: >>>> Cannot create bitmap!"},
    };
    // The buffer holds just two pixels, so each of these sizes has to be refused before any pixel
    // is read. 100000 x 100000 is also more pixels than a 32-bit int can count.
    for (const Case &c : cases) {
        ti::clear_boxes();
        EXPECT_EQ(wgimg(m, "", rgb, c.nw, c.nh), -1);
        EXPECT_EQ(ti::last_box(), c.box);
        EXPECT_EQ(context()->widget_count, count);
    }
    const int plain = wgimg(m, "", rgb, 2, 1);
    // The buffer starts with a text of its own, so it is the returned length of 0 that shows there
    // is no tip.
    char tip[8] = "x";
    EXPECT_EQ(vx_tk()->get_tooltip(vx_tkh_find(plain), tip, sizeof tip), 0);
    // Texts in the wrong coding: the syntax box and -1.
    context()->widget_coding = kCodingUtf8;
    ti::clear_boxes();
    // The bytes FF and FE never occur in UTF-8, and the C3 used below announces a second byte that
    // doesn't follow. Both ways of breaking the coding must end in the same box, each under the
    // name of its own creator.
    EXPECT_EQ(wgimg(m, "\xff\xfe", rgb, 2, 1), -1);
    EXPECT_EQ(ti::last_box(), "wgimg: >>>> Syntax error in UTF string!");
    EXPECT_EQ(wgpop(m, "\xc3"), -1);
    EXPECT_EQ(ti::last_box(), "wgpop: >>>> Syntax error in UTF string!");
    EXPECT_EQ(wglab(m, "ok"), context()->widget_count);
}

TEST_F(WidgetComposites, IconsFromFilesAndTheSystemIds)
{
    const std::string dir = make_temp_dir();
    const std::string ico = dir + "/a.ico", bmp = dir + "/b.bmp";
    // Needs ImageMagick's convert on the search path. The two commands are joined by &&, so the
    // result is 0 only when both pictures were written.
    ASSERT_EQ(std::system(("convert -size 16x12 xc:red " + ico + " && convert -size 8x6 xc:blue BMP3:" + bmp).c_str()),
              0);
    const int m = wgini("VERT");
    struct Case {
        // A size of 0 x 0 keeps the file's own size, and any other size scales the picture: the 16
        // x 12 icon becomes 32 x 24. Colours are written 0x00BBGGRR, so red is 0x0000FF and blue
        // 0xFF0000.
        const char *file;
        int nw, nh;
        int32_t width, height, colour;
        int height_asked;
    } cases[] = {
        {"a.ico", 0, 0, 16, 12, 0x0000FF, 12},
        {"a.ico", 32, 24, 32, 24, 0x0000FF, 24},
        {"b.bmp", 0, 0, 8, 6, 0xFF0000, 6},
    };
    for (const Case &c : cases) {
        for (auto creator : {wgicon, wgpicon}) {
            const int id = creator(m, "icon", c.nw, c.nh, (dir + "/" + c.file).c_str());
            ASSERT_GT(id, 0) << c.file << " " << ti::last_box();
            int32_t w = 0, h = 0;
            const std::vector<uint8_t> px = picture_of(id, &w, &h);
            EXPECT_EQ(w, c.width) << c.file;
            EXPECT_EQ(h, c.height) << c.file;
            // The last pixel is the one to look at, because a scaled picture that didn't reach the
            // far corner would show there first.
            EXPECT_EQ(pixel(px, w, w - 1, h - 1), c.colour) << c.file;
            EXPECT_EQ(view_of(id).height, c.height_asked) << c.file;
        }
    }
    // The seven system icons, whatever the file; another id fails.
    std::vector<std::vector<uint8_t>> seen_pictures;
    // The 5 x 5 size and the missing file are passed on purpose: with one of these ids set,
    // neither matters, and the picture is 32 x 32.
    for (int id = 32512; id <= 32518; ++id) {
        context()->widget_icon = id;
        const int w = wgicon(m, "", 5, 5, "no such file");
        ASSERT_GT(w, 0) << id;
        int32_t pw = 0, ph = 0;
        seen_pictures.push_back(picture_of(w, &pw, &ph));
        EXPECT_EQ(pw, 32);
        EXPECT_EQ(view_of(w).height, 32);
        // Drawn on a clear ground: the corners clear, the figure solid.
        const std::vector<uint8_t> &px = seen_pictures.back();
        // Asserted first because the lines below index into the data. The alpha of the last pixel
        // is byte (31 * 32 + 31) * 4 + 3 = 4095, the very last of 4096.
        ASSERT_EQ(px.size(), 32u * 32u * 4u);
        EXPECT_EQ(px[3], 0) << id;
        EXPECT_EQ(px[(31 * 32 + 31) * 4 + 3], 0) << id;
        int solid = 0;
        // Starts at byte 3 and steps by 4, so it looks at alpha alone. More than 300 of the 1024
        // pixels must be fully opaque, which an almost empty picture can't reach.
        for (std::size_t k = 3; k < px.size(); k += 4) solid += px[k] == 255 ? 1 : 0;
        EXPECT_GT(solid, 300) << id;
    }
    // Compares every pair once, 21 for seven icons, so no two ids may share a picture.
    for (std::size_t a = 0; a < seen_pictures.size(); ++a)
        for (std::size_t b = a + 1; b < seen_pictures.size(); ++b) EXPECT_NE(seen_pictures[a], seen_pictures[b]);
    ti::clear_boxes();
    context()->widget_icon = 101;
    // The file given here is a good icon that loads in the cases above. The failure shows that an
    // id set in the context is used instead of the file, with no fallback to it.
    EXPECT_EQ(wgpicon(m, "", 0, 0, ico.c_str()), -1);
    EXPECT_EQ(ti::last_box(), "wgpicon: >>>> Icon could not be loaded!");
}

TEST_F(WidgetComposites, DamagedIconFilesAreRefused)
{
    const std::string dir = make_temp_dir();
    const std::string ico = dir + "/a.ico", bmp = dir + "/b.bmp";
    ASSERT_EQ(std::system(("convert -size 16x16 xc:red " + ico + " && convert -size 8x6 xc:blue BMP3:" + bmp).c_str()),
              0);
    const std::string good_ico = read_file(ico), good_bmp = read_file(bmp);
    std::string huge = good_bmp;
    // A BMP file keeps its width in the four bytes from 18, lowest first. Three of them are
    // overwritten and the fourth stays 0, so the width stays positive but is far more than the
    // pixel data behind it can fill.
    huge[18] = huge[19] = huge[20] = '\x7f';  // width about 8 million
    const std::vector<std::pair<std::string, std::string>> files = {
        {"truncated icon", good_ico.substr(0, 30)},
        {"truncated bitmap", good_bmp.substr(0, 60)},
        {"huge bitmap", huge},
        {"empty", ""},
        {"text", "not an image at all"},
    };
    const int m = wgini("VERT");
    const int count = context()->widget_count;
    for (const auto &f : files) {
        const std::string path = dir + "/bad";
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before wgicon opens the file. Opening also empties it, so nothing of a longer case
        // before remains.
        std::ofstream(path, std::ios::binary) << f.second;
        ti::clear_boxes();
        EXPECT_EQ(wgicon(m, "", 0, 0, path.c_str()), -1) << f.first;
        EXPECT_EQ(ti::last_box(), "wgicon: >>>> Icon could not be loaded!") << f.first;
        EXPECT_EQ(context()->widget_count, count);
    }
}

TEST_F(WidgetComposites, RadioBoxesInColumnsRowsAndAGrid)
{
    struct Case {
        // Option 0 stacks the buttons 24 pixels apart at the full width of 160, option 1 shares
        // that width among them, 160 / 4 = 40, and option 2 fills rows, so the fifth button starts
        // the second row at (0, 24).
        int option;
        const char *list;
        std::vector<std::pair<int, int>> places;  // of each button, from the first
        int width;                                // of each button
    } cases[] = {
        {0, "a|b|c", {{0, 0}, {0, 24}, {0, 48}}, 160},
        {1, "a|b|c|d", {{0, 0}, {40, 0}, {80, 0}, {120, 0}}, 40},
        // 160 pixels, items of 3 letters: 160 / (3 * (8 + 5)) = 4 columns.
        {2, "one|two|six|ten|all", {{0, 0}, {40, 0}, {80, 0}, {120, 0}, {0, 24}}, 40},
    };
    for (const Case &c : cases) {
        const int m = wgini("VERT");
        context()->widget_box_option = static_cast<uint8_t>(c.option);
        const int first = wgbox(m, c.list, 2);
        ASSERT_GT(first, 0);
        // Places are measured from the first button, which leaves the table independent of where
        // the dialog puts the box.
        const VxWidgetView v0 = view_of(first);
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            const VxWidgetView v = view_of(first + static_cast<int>(k));
            EXPECT_EQ(v.type, VxWidgetType::RadioButton);
            EXPECT_EQ(v.x - v0.x, c.places[k].first) << c.option << " " << k;
            EXPECT_EQ(v.y - v0.y, c.places[k].second) << c.option << " " << k;
            EXPECT_EQ(v.width, c.width) << c.option << " " << k;
            EXPECT_EQ(v.value, k == 1 ? 1 : 0);
            // Every button of a box keeps the entry index of the first one, counted from 0. That
            // is the link by which a group can be told from its neighbours.
            EXPECT_EQ(context()->widget_entries[first - 1 + k].value2.i, first - 1);
        }
        context()->widget_box_option = 0;
        wgfin();
    }
    // A click checks that button alone and stores its place in all.
    const int m = wgini("VERT");
    const int first = wgbox(m, "x|y|z", 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(context()->widget_entries[first - 1 + k].value.i, 0);
    // The third button is clicked, so 3 goes into the entries of all three while only the third
    // shows as checked. Reading any button of the group therefore gives the choice.
    ASSERT_TRUE(ti::click(first + 2));
    doevnt();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(context()->widget_entries[first - 1 + k].value.i, 3);
        EXPECT_EQ(view_of(first + k).value, k == 2 ? 1 : 0);
    }
}

TEST_F(WidgetComposites, MenusGoBeforeHelp)
{
    const int m = wgini("VERT");
    context()->widget_popup_option = 1;  // STRI
    // With this option the entry stands in the menu bar and can be chosen itself, as the callback
    // at the end shows. Under the other option wgpop makes a menu that takes entries of its own.
    const int run = wgpop(m, "Run");
    context()->widget_popup_option = 0;  // MENU
    const int edit = wgpop(m, "Edit");
    const int copy = wgapp(edit, "Copy");
    // With a menu as its parent, wgsep makes a menu separator, which shows as "-" among the texts,
    // and not the painted line it makes in a form.
    const int line = wgsep(edit);
    const int paste = wgapp(edit, "Paste");
    const int sub = wgpop(edit, "More");
    const int file = wgfil(m, "Open data", "", "*.dat");
    // The second file widget adds its entry to the File menu that the first one brought, so "File"
    // appears once in the bar with two entries below it.
    const int file2 = wgfil(m, "Save data", "", "*.dat");
    ASSERT_GT(file2, 0);
    EXPECT_EQ(vx_tkh_child_texts(vx_tkh_find(m)),
              (std::vector<std::string>{"&Exit", "Run", "Edit", "File", "&Help"}));
    EXPECT_EQ(vx_tkh_child_texts(vx_tkh_find(edit)), (std::vector<std::string>{"Copy", "-", "Paste", "More"}));
    EXPECT_EQ(vx_tkh_child_texts(vx_tkh_menu_item("File")), (std::vector<std::string>{"Open data", "Save data"}));
    EXPECT_EQ(context()->widget_entries[line - 1].kind, kWidgetMenuSeparator);
    EXPECT_EQ(context()->widget_entries[sub - 1].kind, kWidgetPopup);
    // The first wgfil also creates the File menu, which takes the entry just before the file
    // widget's own. Index file - 2 is that menu, since the file widget is at file - 1.
    EXPECT_EQ(context()->widget_entries[file - 2].kind, kWidgetFileMenu);
    // Wrong parents.
    EXPECT_EQ(wgapp(m, "x"), -1);
    EXPECT_EQ(ti::last_box(), "wgapp: >>>> Not allowed parent ID!");
    EXPECT_EQ(wgpop(copy, "x"), -1);
    EXPECT_EQ(ti::last_box(), "wgpop: >>>> Not allowed parent ID!");
    // INT_MIN is here because an index is an id less 1, and that subtraction would overflow. The
    // parent has to be checked before the arithmetic.
    for (const int bad : {0, -1, INT_MIN}) {
        EXPECT_EQ(wgpop(bad, "x"), -1) << bad;
        EXPECT_EQ(wgicon(bad, "x", 16, 16, ""), -1) << bad;
        EXPECT_EQ(wgscl(bad, "x", 0, 1, 0.5, 1), -1) << bad;
    }
    for (const int bad : {9999, -1, 0}) {
        EXPECT_EQ(wgsep(bad), -1) << bad;
        EXPECT_EQ(ti::last_box(), "wgsep: >>>> Not allowed parent ID!") << bad;
    }
    // Image entries.
    const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const int pic = wgappb(edit, rgb, 2, 2);
    int32_t w = 0, h = 0;
    // The four pixels are red and green in the first row, blue and a dark grey in the second, so
    // (1, 0) must be the green one.
    EXPECT_EQ(pixel(picture_of(pic, &w, &h), 2, 1, 0), 0x00FF00);
    EXPECT_EQ(wgpopb(m, rgb, 0, 2), -1);
    // Choosing entries calls their callbacks.
    swgcbk(run, seen);
    swgcbk(paste, seen);
    ASSERT_TRUE(ti::menu("Run"));
    ASSERT_TRUE(ti::menu("Paste"));
    doevnt();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb " + std::to_string(run), "cb " + std::to_string(paste)}));
}

TEST_F(WidgetComposites, ScalePositionsValuesAndLabels)
{
    const int m = wgini("VERT");
    const int s = wgscl(m, "Speed", 0, 10, 5, 2);
    ASSERT_GT(s, 0);
    WidgetContext *ctx = context();
    // One wgscl call takes three entries in a row: the title at s - 1, the scale at s and the
    // value label at s + 1, written as ids. The returned id is the one in the middle.
    EXPECT_EQ(ctx->widget_entries[s - 2].kind, kWidgetLabel);
    EXPECT_EQ(ctx->widget_entries[s - 1].kind, kWidgetScaleH);
    EXPECT_EQ(ctx->widget_entries[s].kind, kWidgetLabel);
    EXPECT_EQ(view_of(s - 1).text, "Speed");
    int32_t lo = -1, hi = -1;
    ASSERT_TRUE(vx_tkh_range(vx_tkh_find(s), &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // By default the range is split into 100 positions, so 5 out of 0 to 10 stands at 50. The last
    // argument of wgscl sets the decimals of the label, here two.
    EXPECT_EQ(view_of(s).value, 50);
    EXPECT_EQ(view_of(s + 1).text, "5.00");
    // Every kind of move, one after the other.
    struct Step {
        // Each step starts where the one before ended: a line moves 1 and a page 10, so 50 goes to
        // 51 and then back to 41. The two repeated moves at 100 and at 0 check that the position
        // stops at the ends.
        int code, thumb;  // thumb: where the toolkit put it (thumb codes)
        int position;
        const char *shown;
    } steps[] = {
        {VX_SCROLL_LINE_ON, 0, 51, "5.10"},       {VX_SCROLL_PAGE_BACK, 0, 41, "4.10"},
        {VX_SCROLL_THUMB_TRACK, 73, 73, "7.30"},  {VX_SCROLL_THUMB_POSITION, 20, 20, "2.00"},
        {VX_SCROLL_END, 0, 100, "10.00"},         {VX_SCROLL_LINE_ON, 0, 100, "10.00"},
        {VX_SCROLL_START, 0, 0, "0.00"},          {VX_SCROLL_PAGE_BACK, 0, 0, "0.00"},
    };
    for (const Step &st : steps) {
        // A thumb move must say where the thumb was put; the other codes carry no place and the
        // toolkit works out the new position from the current one.
        if (st.code == VX_SCROLL_THUMB_TRACK || st.code == VX_SCROLL_THUMB_POSITION)
            ASSERT_TRUE(ti::scroll(s, st.thumb, st.code));
        else
            ASSERT_TRUE(vx_tkh_scroll_by(vx_tkh_find(s), st.code));
        doevnt();
        EXPECT_EQ(view_of(s).value, st.position) << st.code;
        EXPECT_EQ(view_of(s + 1).text, st.shown) << st.code;
        // One position is worth 10 / 100 = 0.1, so position 73 must be stored as 7.3 and shown as
        // 7.30.
        EXPECT_FLOAT_EQ(ctx->widget_entries[s - 1].value.f, st.position / 10.0f) << st.code;
    }
    // A blank title takes its entry without a window.
    const int blank = wgscl(m, "   ", 0, 1, 0.5, 1);
    EXPECT_EQ(ctx->widget_windows[blank - 2], nullptr);
    EXPECT_EQ(view_of(blank).value, 50);
}

TEST_F(WidgetComposites, VerticalScalesTurnTheRangeOver)
{
    const int m = wgini("VERT");
    context()->widget_scale_option = 1;
    const int s = wgscl(m, "", 0, 10, 10, 1);
    EXPECT_EQ(context()->widget_entries[s - 1].kind, kWidgetScaleV);
    // The toolkit counts positions from the top, while a vertical scale has its maximum there. The
    // position is therefore turned over: value 10 stands at 0, and scrolling to the end, position
    // 100, gives 0.0.
    EXPECT_EQ(view_of(s).value, 0);  // the maximum at the top
    EXPECT_EQ(view_of(s).width, 16);
    ASSERT_TRUE(vx_tkh_scroll_by(vx_tkh_find(s), VX_SCROLL_END));
    doevnt();
    EXPECT_EQ(view_of(s).value, 100);
    EXPECT_EQ(view_of(s + 1).text, "0.0");
    ASSERT_TRUE(vx_tkh_scroll_by(vx_tkh_find(s), VX_SCROLL_START));
    doevnt();
    EXPECT_EQ(view_of(s + 1).text, "10.0");
}

TEST_F(WidgetComposites, ScaleCallbacksByOption)
{
    // A drag: the thumb moves three times, is let go, and the scrolling ends.
    const std::vector<std::pair<int, int>> drag = {{VX_SCROLL_THUMB_TRACK, 10},
                                                   {VX_SCROLL_THUMB_TRACK, 20},
                                                   {VX_SCROLL_THUMB_TRACK, 30},
                                                   {VX_SCROLL_THUMB_POSITION, 30},
                                                   {VX_SCROLL_DONE, 0}};
    // Option 0 calls back when the thumb is let go, option 1 at each of the four thumb moves
    // including that one, and option 2 when the scrolling ends.
    struct Case {
        int option;
        std::size_t calls;
    } cases[] = {{0, 1}, {1, 4}, {2, 1}};
    for (const Case &c : cases) {
        g_seen.clear();
        const int m = wgini("VERT");
        context()->widget_scale_callback = static_cast<uint8_t>(c.option);
        const int s = wgscl(m, "", 0, 10, 0, 1);
        swgcbk(s, seen);
        // The number of calls after each event. Options 0 and 2 both end with one call, so the
        // total can't tell them apart; the event at which the count rises does.
        std::vector<std::size_t> after;
        for (const auto &d : drag) {
            if (d.first == VX_SCROLL_DONE) ASSERT_TRUE(vx_tkh_scroll_by(vx_tkh_find(s), d.first));
            else ASSERT_TRUE(ti::scroll(s, d.second, d.first));
            doevnt();
            after.push_back(g_seen.size());
        }
        EXPECT_EQ(g_seen.size(), c.calls) << c.option;
        if (c.option == 0) EXPECT_EQ(after, (std::vector<std::size_t>{0, 0, 0, 1, 1}));
        if (c.option == 2) EXPECT_EQ(after, (std::vector<std::size_t>{0, 0, 0, 0, 1}));
        context()->widget_scale_callback = 0;
        wgfin();
    }
}

TEST_F(WidgetComposites, ScaleAndProgressBarRanges)
{
    const int m = wgini("VERT");
    WidgetContext *ctx = context();
    const int count = ctx->widget_count;
    // The value lies above the range here, and the next scale has its ends the wrong way round.
    // Both give -1 and leave no title or label entry behind.
    EXPECT_EQ(wgscl(m, "", 0, 10, 11, 1), -1);
    EXPECT_EQ(ti::last_box(), "wgscl: >>>> Value out of range!");
    EXPECT_EQ(wgscl(m, "", 10, 0, 5, 1), -1);
    EXPECT_EQ(ctx->widget_count, count);
    // An empty range is taken, with the thumb at the start.
    const int flat = wgscl(m, "", 3, 3, 3, 1);
    ASSERT_GT(flat, 0);
    EXPECT_EQ(view_of(flat).value, 0);
    ASSERT_TRUE(vx_tkh_scroll_by(vx_tkh_find(flat), VX_SCROLL_LINE_ON));
    doevnt();
    EXPECT_FLOAT_EQ(ctx->widget_entries[flat - 1].value.f, 3.0f);
    // Steps: 0.5 gives 20 positions; one too small gives 100 after its box.
    ctx->widget_scale_step = 0.5f;
    // 10 / 0.5 makes 20 positions, and the value 5 lies at the tenth.
    const int half = wgscl(m, "", 0, 10, 5, 1);
    int32_t lo = 0, hi = 0;
    vx_tkh_range(vx_tkh_find(half), &lo, &hi);
    EXPECT_EQ(hi, 20);
    EXPECT_EQ(view_of(half).value, 10);
    ti::clear_boxes();
    // The range of 1 would need 100000 positions at this step. The scale is still made after the
    // box, with the usual 100, so 0.5 stands at 50.
    ctx->widget_scale_step = 0.00001f;
    const int fine = wgscl(m, "", 0, 1, 0.5, 2);
    EXPECT_EQ(ti::last_box(), "wgscl: >>>> Too small step size!");
    vx_tkh_range(vx_tkh_find(fine), &lo, &hi);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(view_of(fine).value, 50);
    ctx->widget_scale_step = -1.0f;
    // Progress bars.
    const struct {
        // Refused are a step as long as the whole range, a minimum below 0, an empty range and one
        // with its ends exchanged. A step of 0 is accepted.
        double min, max, step;
        bool taken;
    } bars[] = {{0, 100, 100, false}, {10, 100, 0, true}, {-1, 10, 1, false}, {5, 5, 0, false}, {8, 2, 1, false}};
    for (const auto &b : bars) {
        ti::clear_boxes();
        const int id = wgpbar(m, b.min, b.max, b.step);
        EXPECT_EQ(id > 0, b.taken) << b.min << " " << b.max << " " << b.step;
        if (!b.taken) EXPECT_EQ(ti::last_box(), "wgpbar: >>>> Bad scaling values!");
    }
    // With this option the percentage gets a label of its own in the entry before the bar, so the
    // returned id is again not the first one taken.
    ctx->widget_pbar_option = 1;
    const int vbar = wgpbar(m, 0, 10, 1);
    EXPECT_EQ(ctx->widget_entries[vbar - 2].kind, kWidgetLabel);
    EXPECT_EQ(view_of(vbar - 1).text, "0 %");
    EXPECT_EQ(view_of(vbar).width, 20);
}

TEST_F(WidgetComposites, ProgressBarBlocks)
{
    const int m = form(10, 10, 104, 20);
    const int id = wgpbar(m, 0, 100, 10);
    ASSERT_GT(id, 0);
    WidgetContext *ctx = context();
    // The bar's numbers are a float array behind the entry. The test writes the step into v[2] and
    // the value into v[3] directly, which paints nothing, so qqPlotPBars has to follow each
    // change.
    auto *v = static_cast<float *>(ctx->widget_entries[id - 1].value.p);
    v[3] = 50;
    qqPlotPBars(ctx, id - 1);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px = picture_of(id, &w, &h);
    ASSERT_EQ(w, 104);
    ASSERT_EQ(h, 20);
    // Blocks of 10 pixels from x + 1, the last cut at the fill end x + 52.
    for (int x = 1; x < 103; ++x) {
        // Within the frame lie 102 pixels, and half of them are filled: x = 1 to 51. Each block is
        // 8 pixels of colour and 2 of gap, so 1 to 8 are green, 9 and 10 white, and the sixth
        // block, starting at 51, is cut to one column.
        const bool green = x <= 51 && (x - 1) % 10 < 8;
        EXPECT_EQ(pixel(px, w, x, 5), green ? 0x00FF00 : 0xFFFFFF) << x;
    }
    EXPECT_EQ(pixel(px, w, 0, 5), 0);  // the frame
    EXPECT_EQ(pixel(px, w, 103, 5), 0);
    EXPECT_EQ(pixel(px, w, 5, 1), 0xFFFFFF);  // above the blocks
    EXPECT_EQ(pixel(px, w, 5, 2), 0x00FF00);
    EXPECT_EQ(pixel(px, w, 5, 17), 0x00FF00);
    EXPECT_EQ(pixel(px, w, 5, 18), 0xFFFFFF);
    // A step beyond the range, or none: two full blocks across the bar.
    for (float step : {1000.0f, 0.0f}) {
        v[2] = step;
        v[3] = 100;
        qqPlotPBars(ctx, id - 1);
        px = picture_of(id, &w, &h);
        // A run of green is counted when the white pixel after it arrives, so the gap at the right
        // end is what closes the second block. Two blocks in 102 pixels have at most 51 each, gap
        // included, hence the limit of 48.
        int full = 0, run = 0;
        for (int x = 1; x < 103; ++x) {
            if (pixel(px, w, x, 5) == 0x00FF00) {
                ++run;
            } else {
                if (run >= 48) ++full;
                run = 0;
            }
        }
        if (step > 0) EXPECT_EQ(full, 2) << step;
        else EXPECT_EQ(full, 0) << step;  // step 0: as many blocks as fit
    }
    // The percentage inside a horizontal bar.
    ctx->widget_pbar_label = 1;
    at(10, 40, 104, 20);
    const int labelled = wgpbar(m, 0, 100, 10);
    px = picture_of(labelled, &w, &h);
    int black = 0;
    // Looks at the middle of the bar and leaves out the outer rows and columns, because the frame
    // is black too and would be counted as text.
    for (int x = 30; x < 74; ++x)
        for (int y = 2; y < 18; ++y) black += pixel(px, w, x, y) == 0;
    EXPECT_GT(black, 10);
}

TEST_F(WidgetComposites, SeparatorsPaintTheirLines)
{
    const int m = form(10, 20, 100, 4);
    // In a form wgsep makes a widget that paints itself: a dark row with a light one below. The
    // rows above stay transparent, so the dialog shows through.
    const int id = wgsep(m);
    ASSERT_GT(id, 0);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px = picture_of(id, &w, &h);
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 4);
    EXPECT_EQ(view_of(id).x, 10);
    EXPECT_EQ(view_of(id).y, 20);
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(pixel(px, w, x, 2), 0x646464) << x;
        EXPECT_EQ(pixel(px, w, x, 3), 0xFAFAFA) << x;
        EXPECT_EQ(pixel(px, w, x, 1), -1) << x;
    }
    // The other styles: rows drawn in the middle and below.
    struct Case {
        // The widgets are 6 pixels high, so the middle row is 3 and the second line, where the
        // style has one, is at 5.
        int style;
        std::vector<int> rows;
        bool dashed;
    } cases[] = {{1, {3}, false}, {2, {3, 5}, false}, {3, {3}, true}, {4, {3, 5}, true}};
    for (const Case &c : cases) {
        context()->widget_sep_style = static_cast<uint8_t>(c.style);
        at(0, 50 + 10 * c.style, 60, 6);
        const int s = wgsep(m);
        px = picture_of(s, &w, &h);
        for (int y = 0; y < 6; ++y) {
            const bool row = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
            // Two columns are enough to tell the styles apart: x = 0 lies on a dash and x = 20 in
            // a gap, so a solid line is black at both and a dashed one only at the first.
            EXPECT_EQ(pixel(px, w, 0, y), row ? 0 : -1) << c.style << " " << y;
            EXPECT_EQ(pixel(px, w, 20, y), row && !c.dashed ? 0 : -1) << c.style << " " << y;
        }
    }
}

TEST_F(WidgetComposites, DisabledButtonsWriteGrey)
{
    const int m = wgini("VERT");
    const int id = wgpbut(m, "Press");
    WidgetContext *ctx = context();
    // Fetches the picture again at each call, so the same lambda shows what the button looks like
    // before and after a change of status.
    const auto count = [&](int32_t colour) {
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> px = picture_of(id, &w, &h);
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += pixel(px, w, x, y) == colour;
        return n;
    };
    EXPECT_GT(count(kColourWindowText), 10);
    EXPECT_EQ(count(kColourGreyText), 0);
    EXPECT_EQ(count(kColourButtonHighlight) > 0 && count(kColourButtonShadow) > 0, true);
    // qqSetStatus takes the entry index, not the id, and here 2 means inactive and 1 active. The
    // status field of an entry is numbered differently: in ControlColoursByFlags a 1 there greys a
    // button.
    qqSetStatus(ctx, id - 1, 2);  // inactive

    EXPECT_EQ(count(kColourWindowText), 0);
    EXPECT_GT(count(kColourGreyText), 10);
    vx_widget_paint_all(ctx);  // a repaint of the dialog keeps it
    EXPECT_GT(count(kColourGreyText), 10);
    qqSetStatus(ctx, id - 1, 1);
    EXPECT_EQ(count(kColourGreyText), 0);
}

// An owner-drawn button's caption stands whole in the middle of its face:
// nothing of the descenders or of the accents above capitals under the
// two-pixel border, and a caption that spans the painting font's cell as
// far from the top as from the bottom.
TEST_F(WidgetComposites, ButtonCaptionsStandWholeInTheMiddle)
{
    const int m = wgini("VERT");
    const struct {
        // The captions are in single bytes: the third one is four accented capitals, which reach
        // highest, and the second is all descenders. The last has both, so its ink covers the full
        // height of the font's cell.
        const char *caption;
        bool spans_cell;
    } cases[] = {{"Apply", false}, {"gjpqy", false}, {"\xC9\xC2\xC5\xD6", false}, {"\xC9gy", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        const int id = wgpbut(m, c.caption);
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> px = picture_of(id, &w, &h);
        ASSERT_GT(h, 20);
        int first = -1, last = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixel(px, w, x, y) == kColourWindowText) {
                    if (first < 0) first = y;
                    last = y;
                }
        // Without this check a button with no caption at all would leave last at -1 and pass the
        // lower limit.
        ASSERT_GE(first, 0);
        EXPECT_GE(first, 2);
        // Rows h - 2 and h - 1 are the lower border, so h - 3 is the last row that text may use.
        EXPECT_LE(last, h - 3);
        // Compares the free rows above, first, with those below, h - 1 - last. In a face of 24
        // rows with text from 4 to 19 both are 4. A difference of 1 is allowed because an odd
        // remainder can't be shared equally.
        if (c.spans_cell) EXPECT_LE(std::abs(first - (h - 1 - last)), 1);
    }
}

TEST_F(WidgetComposites, ControlColoursByFlags)
{
    const int m = wgini("VERT");
    const int id = wglab(m, "x");
    WidgetContext *ctx = context();
    const int i = id - 1;
    // Both colours are set for all cases, so whether they appear depends on the flags alone.
    ctx->widget_fg_colours[i] = 0x112233;
    ctx->widget_bg_colours[i] = 0x445566;
    const int32_t G = kColourGreyText, T = kColourWindowText, F = kColourButtonFace, W = kColourWhite;
    const int32_t own_t = 0x112233, own_b = 0x445566;
    struct Case {
        // Flag 1 turns on the widget's own background and flag 2 its own text colour. Status 1
        // greys a button even when it has a text colour of its own, but leaves labels and edit
        // fields as they are. Without flags a label gets the default brush, and with flag 2 alone
        // the button face.
        uint8_t flags, status;
        VxControl control;
        int32_t text, background;
        VxBrush brush;
    } cases[] = {
        {0, 0, VxControl::Button, T, F, VxBrush::ButtonFace},  {0, 1, VxControl::Button, G, F, VxBrush::ButtonFace},
        {0, 1, VxControl::Static, T, W, VxBrush::Default},     {1, 0, VxControl::Button, T, own_b, VxBrush::Own},
        {1, 1, VxControl::Button, G, own_b, VxBrush::Own},     {1, 1, VxControl::Edit, T, own_b, VxBrush::Own},
        {2, 0, VxControl::Button, own_t, F, VxBrush::ButtonFace}, {2, 1, VxControl::Button, G, F, VxBrush::ButtonFace},
        {2, 1, VxControl::Static, own_t, F, VxBrush::ButtonFace}, {2, 0, VxControl::Edit, own_t, W, VxBrush::White},
        {3, 0, VxControl::Static, own_t, own_b, VxBrush::Own}, {3, 1, VxControl::Button, G, own_b, VxBrush::Own},
        {3, 1, VxControl::Edit, own_t, own_b, VxBrush::Own},
    };
    for (const Case &c : cases) {
        ctx->widget_entries[i].colour_flags = c.flags;
        ctx->widget_entries[i].status = c.status;
        const VxControlColours got = vx_widget_control_colours(ctx, i, c.control);
        const std::string what = std::to_string(c.flags) + "/" + std::to_string(c.status) + "/" +
                                 std::to_string(static_cast<int>(c.control));
        EXPECT_EQ(got.text, c.text) << what;
        EXPECT_EQ(got.background, c.background) << what;
        EXPECT_EQ(got.brush, c.brush) << what;
    }
}

TEST_F(WidgetComposites, FileFiltersFromMasks)
{
    // The filter is a row of pairs, a label and its pattern, each ended by a NUL, with one more
    // NUL to close the list. It is compared as a vector because a C string would stop at the first
    // NUL.
    EXPECT_EQ(vx_widget_file_filter(u"*.dat", 0),
              std::vector<char>({'M', 'a', 's', 'k', ' ', '(', '*', '.', 'd', 'a', 't', ')', '\0', '*', '.', 'd', 'a',
                                 't', '\0', 'A', 'l', 'l', ' ', 'F', 'i', 'l', 'e', 's', ' ', '(', '*', '.', '*', ')',
                                 '\0', '*', '.', '*', '\0', '\0'}));
    const int m = wgini("VERT");
    struct Case {
        // Under option 0 the mask is one pattern, and both the label and the entry for all files
        // are added. Under option 1 the text already holds labels and patterns in turn, parted by
        // +, and nothing is added.
        int option;
        const char *mask;
        std::vector<std::pair<std::string, std::string>> filters;
    } cases[] = {
        {0, "*.dat", {{"Mask (*.dat)", "*.dat"}, {"All Files (*.*)", "*.*"}}},
        {1, "Data+*.dat+All+*.*", {{"Data", "*.dat"}, {"All", "*.*"}}},
    };
    // Runs on over both cases: it makes each label unique, so that ti::menu finds the right entry,
    // and it equals the number of requests, which pile up until SetUp clears them.
    int n = 0;
    for (const Case &c : cases) {
        context()->widget_mask_option = static_cast<uint8_t>(c.option);
        const std::string label = "Pick " + std::to_string(++n);
        wgfil(m, label.c_str(), "old.dat", c.mask);
        ASSERT_TRUE(ti::menu(label));
        doevnt();
        const std::vector<VxFileRequestRecord> r = vx_tkh_file_requests();
        ASSERT_EQ(r.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(r.back().filters, c.filters);
        EXPECT_EQ(r.back().name, "old.dat");
        EXPECT_EQ(r.back().folder, "");
    }
}

TEST_F(WidgetComposites, FileWidgetsTakeTheChosenName)
{
    // Remembered because a file dialog that starts in another folder must not change the working
    // directory of the program; it is compared again after both dialogs.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    const int m = wgini("VERT");
    const int field = wgfil(m, "Open", "old.dat", "*.dat");
    const int in_folder = wgfil(m, "Into", "/tmp/data/", "*.dat");
    swgcbk(field, seen);
    swgcbk(in_folder, seen);
    // Cancelled: nothing changes and nothing is called.
    ASSERT_TRUE(ti::menu("Open"));
    // No answer has been laid ready for the dialog yet, which the headless toolkit treats as a
    // cancel.
    doevnt();
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(view_of(field).text, "old.dat");
    // Chosen.
    vx_tkh_file_answer("/home/me/new data.dat");
    // The answer has to be in place before the entry is chosen, since the dialog runs while the
    // events are handled and can't wait for one.
    ASSERT_TRUE(ti::menu("Open"));
    doevnt();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb " + std::to_string(field)}));
    EXPECT_EQ(view_of(field).text, "/home/me/new data.dat");
    char16_t *name = static_cast<char16_t *>(context()->widget_entries[field - 1].value.p);
    // The entry keeps the name in UTF-16 and still owns it. The converted copy belongs to the
    // caller and is released with free.
    char *utf8 = vx_widget_utf8(name);
    EXPECT_STREQ(utf8, "/home/me/new data.dat");
    std::free(utf8);
    // A folder path starts the dialog there, and the name still comes back.
    vx_tkh_file_answer("/tmp/data/x.dat");
    ASSERT_TRUE(ti::menu("Into"));
    doevnt();
    // A name that ends in a slash is split differently from "old.dat": all of it goes into the
    // folder, and the proposed file name is empty.
    const VxFileRequestRecord r = vx_tkh_file_requests().back();
    EXPECT_EQ(r.folder, "/tmp/data/");
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(view_of(in_folder).text, "/tmp/data/x.dat");
    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
    // Without a field (NOFI) the entry is made, and the field has no window.
    context()->widget_file_field = 0;
    const int bare = wgfil(m, "Bare", "", "*.x");
    // The returned id is still that of the field, so its entry exists, with a null window and no
    // width. Code that goes from entries to windows has to expect this.
    EXPECT_EQ(context()->widget_windows[bare - 1], nullptr);
    EXPECT_EQ(context()->widget_entries[bare - 1].width, 0);
    EXPECT_NE(vx_tkh_menu_item("Bare"), nullptr);
}

namespace {

// A helper program on a search path of its own that writes its arguments,
// each ended by a NUL, to a file.
struct CommandHelper {
    // dir holds both the script and the file it writes, and old_path is the search path that the
    // destructor puts back.
    std::string dir, old_path;
    CommandHelper()
    {
        dir = make_temp_dir();
        const std::string path = dir + "/vx-cmd-helper";
        FILE *f = std::fopen(path.c_str(), "w");
        // The script writes to args.tmp and then renames it. A rename within a folder happens in
        // one step, so whoever waits for "args" never reads half of it. The doubled %% and
        // backslash are for fprintf; the shell sees '%s\0'.
        std::fprintf(f, "#!/bin/sh\nprintf '%%s\\0' \"$@\" > \"%s/args.tmp\"\nmv \"%s/args.tmp\" \"%s/args\"\n",
                     dir.c_str(), dir.c_str(), dir.c_str());
        std::fclose(f);
        ::chmod(path.c_str(), 0755);
        // Copied into a string before setenv, which may make the pointer from getenv invalid. An
        // unset PATH counts as empty, because a string can't be built from null.
        old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir + ":" + old_path).c_str(), 1);
    }
    ~CommandHelper() { ::setenv("PATH", old_path.c_str(), 1); }
    std::string wait_args() const
    {
        struct stat st;
        // The program runs on its own after the click, so its file may come late. The wait ends
        // after 500 rounds of 10 ms, about 5 seconds, and the read then goes ahead anyway, leaving
        // it to the caller's comparison to fail.
        for (int k = 0; k < 500 && ::stat((dir + "/args").c_str(), &st) != 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return read_file(dir + "/args");
    }
};

// Children of this process that have ended but were not collected.
int zombies()
{
    int n = 0;
    DIR *d = ::opendir("/proc");
    if (d == nullptr) return 0;
    while (dirent *e = ::readdir(d)) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // A stat line reads like "123 (sh) Z 45 ...". The name in brackets may itself hold spaces
        // or brackets, so the last closing one is sought; the state stands 2 characters after it
        // and the parent's number 4 after it.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size()) continue;
        char state = line[close + 2];
        long ppid = std::atol(line.c_str() + close + 4);
        // Ended children of other processes don't count, hence the test of the parent. Entries of
        // /proc that are no processes have been skipped above for want of a line in this form.
        n += state == 'Z' && ppid == ::getpid();
    }
    ::closedir(d);
    return n;
}

} // namespace

TEST_F(WidgetComposites, CommandButtonsStartProgramsWithoutAShell)
{
    CommandHelper helper;
    const int m = wgini("VERT");
    // Characters that a shell would act on: the semicolon and $HOME have to arrive as written,
    // while the quotes group two words into one argument and are removed.
    const int run = wgcmd(m, "Run", "vx-cmd-helper a;b \"two words\" $HOME");
    const int missing = wgcmd(m, "Missing", "vx-no-such-program-here x");
    const int unbalanced = wgcmd(m, "Unbalanced", "vx-cmd-helper \"open");
    for (int id : {run, missing, unbalanced}) swgcbk(id, seen);
    EXPECT_EQ(view_of(run).type, VxWidgetType::PushButton);
    ASSERT_TRUE(ti::click(run));
    doevnt();
    // The length is given because the text contains NULs: 4 bytes for "a;b", 10 for "two words"
    // and 6 for "$HOME", each with its NUL, make 20.
    EXPECT_EQ(helper.wait_args(), std::string("a;b\0two words\0$HOME\0", 20));
    EXPECT_TRUE(ti::boxes().empty()) << ti::last_box();
    ASSERT_TRUE(ti::click(missing));
    doevnt();
    // The box quotes the command as it was given, arguments included. The callbacks checked below
    // show that a failed start doesn't keep the button from calling back.
    EXPECT_EQ(ti::last_box(), "wgcmd: Command vx-no-such-program-here x failed");
    ASSERT_TRUE(ti::click(unbalanced));
    doevnt();
    EXPECT_EQ(ti::last_box(), "wgcmd: Command vx-cmd-helper \"open failed");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb " + std::to_string(run), "cb " + std::to_string(missing),
                                                "cb " + std::to_string(unbalanced)}));
    // The reaper has collected the child.
    for (int k = 0; k < 200 && zombies() > 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zombies(), 0);
}

TEST_F(WidgetComposites, ScrolledTextsDrawWidgetsAndLabelledTexts)
{
    const int m = wgini("VERT");
    const int count = context()->widget_count;
    EXPECT_EQ(wgstxt(m, 0, 10), -1);
    EXPECT_EQ(ti::last_box(), "wgstxt: >>>> Non positive paramter!");
    EXPECT_EQ(context()->widget_count, count);
    const int st = wgstxt(m, 3, 10);
    // Three rows are asked for and the height has two lines more: 5 * 16 = 80 pixels. The second
    // number, 10, is kept in the entry's value2.
    EXPECT_EQ(view_of(st).height, 5 * 16);
    EXPECT_EQ(context()->widget_entries[st - 1].value2.i, 10);
    context()->widget_draw_ratio = 0.5f;
    const int draw = wgdraw(m);
    // The height is the width times the ratio, so 160 pixels across at 0.5 give 80.
    EXPECT_EQ(view_of(draw).height, 80);
    EXPECT_EQ(context()->widget_draw_present, 1);
    // The last argument is the field's share of the width in percent: 50 of 160 leaves 80 for the
    // label and 80 for the field, which begins where the label ends. The label takes the entry
    // before it, as with the scales.
    const int lt = wgltxt(m, "Name", "abc", 50);
    EXPECT_EQ(context()->widget_entries[lt - 2].kind, kWidgetLabel);
    EXPECT_EQ(view_of(lt - 1).text, "Name");
    EXPECT_EQ(view_of(lt).text, "abc");
    EXPECT_EQ(view_of(lt).width, 80);
    EXPECT_EQ(view_of(lt).x, view_of(lt - 1).x + 80);
    // A draw widget's click and wheel.
    swgcbk(draw, seen);
    ASSERT_TRUE(ti::click(draw));
    doevnt();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cb " + std::to_string(draw)}));
}
