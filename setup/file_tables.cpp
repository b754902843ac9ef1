/*
 * Holds the string tables that say which files belong to an installation and joins the chosen ones
 * into one flat list. A table is a run of string triples: the path in the source tree, the path
 * under the prefix, and a number written as text. build_file_list walks the tables in a fixed
 * order (the caller's base table, the fixed tables, the groups picked by a bit mask, then an
 * optional extra table) and hands each to copy_table, which appends copies to the caller's array.
 * The running count passes from call to call, and a negative value in it stops the rest.
 */
#include "setup/file_tables.h"

#include "setup/setup_text.h"

#include <cstdlib>
#include <cstring>

// Where cmake --install puts things, relative to the prefix; the build
// passes its own.
#ifndef VX_SETUP_LIBDIR
#define VX_SETUP_LIBDIR "lib"
#endif
#ifndef VX_SETUP_PERLDIR
// These settings have to be string literals, quotes included, because the tables join them to
// their neighbours at compile time: with this default the Perl library goes to
// "lib/perl5/auto/Vexlar/Vexlar.so".
#define VX_SETUP_PERLDIR "lib/perl5"
#endif
#ifndef VX_SETUP_PYTHON3DIR
#define VX_SETUP_PYTHON3DIR "lib/python3/site-packages"
#endif
#ifndef VX_SETUP_PYTHON3_NAME
// Used for both the source and the installed name, so the file in the python3 folder must already
// carry the name that is set here.
#define VX_SETUP_PYTHON3_NAME "vexlar.so"
#endif
#ifndef VX_SETUP_PYTHON2DIR
#define VX_SETUP_PYTHON2DIR "lib/python2.7/site-packages"
#endif
#ifndef VX_SETUP_CONFIG
// Becomes part of a file name on both sides of its row; "release" gives
// "cmake/VexlarTargets-release.cmake".
#define VX_SETUP_CONFIG "release"
#endif

#define VX_DOC "share/doc/vexlar"
#define VX_DATA "share/vexlar"
#define VX_EXAMPLES VX_DOC "/examples"

namespace vx_setup {

// The library and its links, the header, the build files for pkg-config
// and CMake, the window plug-ins, the Perl module (with its documentation)
// and the Python modules, the readme, and the images and the menu icon of
// the data folder.
const char *const kBaseTable[] = {
    "lib/libvexlar.so.11.5", VX_SETUP_LIBDIR "/libvexlar.so.11.5", "9000000",
    "lib/libvexlar.so.11", VX_SETUP_LIBDIR "/libvexlar.so.11", "0",
    "lib/libvexlar.so", VX_SETUP_LIBDIR "/libvexlar.so", "0",
    "include/vexlar.h", "include/vexlar.h", "150000",
    "lib/vexlar.pc", VX_SETUP_LIBDIR "/pkgconfig/vexlar.pc", "1000",
    "cmake/VexlarConfig.cmake", VX_SETUP_LIBDIR "/cmake/Vexlar/VexlarConfig.cmake", "1000",
    "cmake/VexlarConfigVersion.cmake", VX_SETUP_LIBDIR "/cmake/Vexlar/VexlarConfigVersion.cmake", "1000",
    "cmake/VexlarTargets.cmake", VX_SETUP_LIBDIR "/cmake/Vexlar/VexlarTargets.cmake", "1000",
    "cmake/VexlarTargets-" VX_SETUP_CONFIG ".cmake", VX_SETUP_LIBDIR "/cmake/Vexlar/VexlarTargets-" VX_SETUP_CONFIG ".cmake", "1000",
    "plugins/libvexlar-x11.so", VX_SETUP_LIBDIR "/vexlar/libvexlar-x11.so", "500000",
    "plugins/libvexlar-gtk.so", VX_SETUP_LIBDIR "/vexlar/libvexlar-gtk.so", "500000",
    "perl/Vexlar.pm", VX_SETUP_PERLDIR "/Vexlar.pm", "50000",
    "perl/Vexlar.pod", VX_SETUP_PERLDIR "/Vexlar.pod", "300000",
    "perl/Vexlar.so", VX_SETUP_PERLDIR "/auto/Vexlar/Vexlar.so", "3000000",
    "python3/" VX_SETUP_PYTHON3_NAME, VX_SETUP_PYTHON3DIR "/" VX_SETUP_PYTHON3_NAME, "9000000",
    "python2/vexlar.so", VX_SETUP_PYTHON2DIR "/vexlar.so", "9000000",
    "README.md", VX_DOC "/README.md", "10000",
    "zqt/logo100.gif", VX_DATA "/zqt/logo100.gif", "1000",
    "zqt/logo100t.gif", VX_DATA "/zqt/logo100t.gif", "1000",
    "zqt/logo125.gif", VX_DATA "/zqt/logo125.gif", "1000",
    "zqt/logo125t.gif", VX_DATA "/zqt/logo125t.gif", "1000",
    "zqt/logo150.gif", VX_DATA "/zqt/logo150.gif", "1000",
    "zqt/logo150t.gif", VX_DATA "/zqt/logo150t.gif", "1000",
    "zqt/logo175.gif", VX_DATA "/zqt/logo175.gif", "1000",
    "zqt/logo175t.gif", VX_DATA "/zqt/logo175t.gif", "1000",
    "zqt/logo200.gif", VX_DATA "/zqt/logo200.gif", "1000",
    "zqt/logo200t.gif", VX_DATA "/zqt/logo200t.gif", "1000",
    "zqt/logo300.gif", VX_DATA "/zqt/logo300.gif", "1000",
    "zqt/logo300t.gif", VX_DATA "/zqt/logo300t.gif", "1000",
    "icons/vexlar48.png", VX_DATA "/icons/vexlar48.png", "1000",
};
// Counts strings, not files: the 30 rows above give 90. A row that lacks one of its three strings
// would shift every later row.
const int kBaseTableCount = static_cast<int>(sizeof kBaseTable / sizeof kBaseTable[0]);

namespace {

const char *const kMapTable[] = {
    "map/map0.dat", VX_DATA "/map/map0.dat", "150000",
    "map/map1.dat", VX_DATA "/map/map1.dat", "150000",
    "map/map2.dat", VX_DATA "/map/map2.dat", "150000",
    "map/map3.dat", VX_DATA "/map/map3.dat", "150000",
    "map/map4.dat", VX_DATA "/map/map4.dat", "150000",
    "map/map5.dat", VX_DATA "/map/map5.dat", "150000",
    "map/map6.dat", VX_DATA "/map/map6.dat", "150000",
    "map/map7.dat", VX_DATA "/map/map7.dat", "150000",
    "map/map8.dat", VX_DATA "/map/map8.dat", "150000",
    "map/gshhs_l.b", VX_DATA "/map/gshhs_l.b", "150000",
    "map/gshhs_i.b", VX_DATA "/map/gshhs_i.b", "1000000",
    "map/wdb_rivers_l.b", VX_DATA "/map/wdb_rivers_l.b", "150000",
    "map/wdb_rivers_i.b", VX_DATA "/map/wdb_rivers_i.b", "1000000",
    "map/README.md", VX_DATA "/map/README.md", "1000",
};

// The notes, the routine reference and the gallery page with its pictures.
// A name that ends in "/" stands for every file of that folder.
const char *const kHelpTable[] = {
    "doc/screens-and-widgets.md", VX_DOC "/screens-and-widgets.md", "10000",
    "doc/function_plot.png", VX_DOC "/function_plot.png", "10000",
    "doc/reference/", VX_DOC "/reference/", "1200000",
    "doc/gallery/", VX_DOC "/gallery/", "9000000",
};

const char *const kFontTable[] = {
    "fonts/complx10.bdf", VX_DATA "/fonts/complx10.bdf", "50000",
    "fonts/complx12.bdf", VX_DATA "/fonts/complx12.bdf", "50000",
    "fonts/complx14.bdf", VX_DATA "/fonts/complx14.bdf", "50000",
    "fonts/complx18.bdf", VX_DATA "/fonts/complx18.bdf", "50000",
    "fonts/helve10.bdf", VX_DATA "/fonts/helve10.bdf", "50000",
    "fonts/helve12.bdf", VX_DATA "/fonts/helve12.bdf", "50000",
    "fonts/helve14.bdf", VX_DATA "/fonts/helve14.bdf", "50000",
    "fonts/helve18.bdf", VX_DATA "/fonts/helve18.bdf", "50000",
    "fonts/simplx8.bdf", VX_DATA "/fonts/simplx8.bdf", "50000",
    "fonts/simplx10.bdf", VX_DATA "/fonts/simplx10.bdf", "50000",
    "fonts/simplx12.bdf", VX_DATA "/fonts/simplx12.bdf", "50000",
    "fonts/simplx14.bdf", VX_DATA "/fonts/simplx14.bdf", "50000",
    "fonts/FONT_LICENSES.txt", VX_DATA "/fonts/FONT_LICENSES.txt", "1000",
};

// The setup program itself, kept for uninstalling.
const char *const kToolTable[] = {
    "vexlar-setup", "bin/vexlar-setup", "500000",
};

// Every example source of each language (kCExamples with the input files
// and the FITS image), as the build lists them.
#include "example_rows.h"

// The table must be named as an array, since sizeof on a pointer would not give its length. The
// count is again in strings, three to a row.
#define VX_TABLE(t, bit) {t, static_cast<int>(sizeof t / sizeof t[0]), bit}

} // namespace

// The bit is 0 because these tables are copied whatever the mask says. In the group list a bit of
// 0 would never match.
const FileTable kFixedTables[] = {
    VX_TABLE(kMapTable, 0), VX_TABLE(kHelpTable, 0), VX_TABLE(kFontTable, 0), VX_TABLE(kToolTable, 0)};
const int kFixedTableCount = static_cast<int>(sizeof kFixedTables / sizeof kFixedTables[0]);

const FileTable kGroupTables[] = {VX_EXAMPLE_TABLES};
const int kGroupTableCount = static_cast<int>(sizeof kGroupTables / sizeof kGroupTables[0]);

namespace {

// Appends n strings to the list from index count on and returns the new total, not the number
// added. Each copy is a malloc block of its own, so the list does not depend on the tables
// afterwards. Returns -1 when the table does not fit and -2 when memory runs out.
int copy_table(const char *const *strings, int n, char **list, int count, int capacity)
{
    // Tested for the whole table before the first copy, so a table that is too long adds nothing.
    // With a capacity of 100 and 90 entries present, the 42 map strings would need 132 and give
    // -1.
    if (count + n > capacity) return -1;
    for (int i = 0; i < n; ++i) {
        // The length comes from trimmed_length, so the block is sized for the trimmed text plus
        // one byte for the terminator.
        const int len = trimmed_length(strings[i]);
        char *copy = static_cast<char *>(std::malloc(static_cast<std::size_t>(len) + 1));
        if (copy == nullptr) return -2;
        copy_bounded(copy, strings[i], len);
        list[count++] = copy;
    }
    return count;
}

} // namespace

// Capacity and result count strings. With kBaseTable as base, a mask of 0 and no extra table, the
// result is 90 + 42 + 12 + 39 + 3 = 186, or 62 files.
int build_file_list(const char *const *base, int base_count, char **list, int capacity, unsigned mask,
                    const FileTable *extra)
{
    int count = copy_table(base, base_count, list, 0, capacity);
    // The test of count keeps an error code from being passed on as an index into the list, and
    // lets the first failure reach the caller unchanged.
    for (int t = 0; t < kFixedTableCount && count >= 0; ++t)
        count = copy_table(kFixedTables[t].strings, kFixedTables[t].count, list, count, capacity);
    // Several groups can be chosen at once. They are appended in the order of kGroupTables,
    // whatever the order of their bits.
    for (int t = 0; t < kGroupTableCount && count >= 0; ++t)
        if (mask & kGroupTables[t].bit)
            count = copy_table(kGroupTables[t].strings, kGroupTables[t].count, list, count, capacity);
    // The bit of the extra table is not looked at; a non-null pointer is enough to add it.
    if (extra != nullptr && count >= 0) count = copy_table(extra->strings, extra->count, list, count, capacity);
    return count;
}

} // namespace vx_setup
