// The window-system tables: the check that finds a member a table leaves
// unset, and the tables of the core, which set every member.
#include <gtest/gtest.h>

#include "platform/window_system.h"

namespace {

struct TableMember {
    const char *name;
    bool window;  // a member that every window carries
    void (*clear)(VxWindowSystem &table);
};

const TableMember kTableMembers[] = {
#define VX_WS_WINDOW(result, name, parameters) {#name, true, [](VxWindowSystem &table) { table.window.name = nullptr; }},
#define VX_WS_DISPLAY(result, name, parameters) {#name, false, [](VxWindowSystem &table) { table.name = nullptr; }},
#include "platform/window_system_members.def"
#undef VX_WS_WINDOW
#undef VX_WS_DISPLAY
};

} // namespace

TEST(WindowTables, TheCheckNamesTheMemberATableLeavesUnset)
{
    EXPECT_EQ(vx_ws_unset_member(*vx_ws_headless()), nullptr);
    for (const TableMember &m : kTableMembers) {
        SCOPED_TRACE(m.name);
        VxWindowSystem table = *vx_ws_headless();
        m.clear(table);
        EXPECT_STREQ(vx_ws_unset_member(table), m.name);
        // What a window carries is checked for its own members only.
        EXPECT_STREQ(vx_ws_unset_member(table.window), m.window ? m.name : nullptr);
    }
    EXPECT_STREQ(vx_ws_unset_member(VxWindowSystem{}), kTableMembers[0].name) << "the first member is named";
}

// A canvas carries window members of its own, a window of the back end the
// back end's: each sets every one.
TEST(WindowTables, EachWindowCarriesCallsThatSetEveryWindowMember)
{
    VxWindow *window = vx_ws_open_window(0, 0, 8, 8, "tables");
    VxWindow *canvas = vx_ws_open_canvas(8, 8, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(window->calls, &vx_ws_headless()->window);
    EXPECT_NE(canvas->calls, &vx_ws_headless()->window);
    EXPECT_EQ(vx_ws_unset_member(*canvas->calls), nullptr);
    vx_ws_close_window(canvas);
    vx_ws_close_window(window);
    EXPECT_EQ(vx_ws_canvas_count(), 0);
}
