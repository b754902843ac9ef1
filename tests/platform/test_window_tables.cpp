// The window-system tables: the check that finds a member a table leaves
// unset, and the tables of the core, which set every member.
#include <gtest/gtest.h>

#include "platform/window_system.h"

namespace {

struct TableMember {
    const char *name;
    void (*clear)(VxWindowSystem &table);
};

const TableMember kTableMembers[] = {
#define VX_WS_MEMBER(result, name, parameters) {#name, [](VxWindowSystem &table) { table.name = nullptr; }},
#include "platform/window_system_members.def"
#undef VX_WS_MEMBER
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
    }
    EXPECT_STREQ(vx_ws_unset_member(VxWindowSystem{}), kTableMembers[0].name) << "the first member is named";
}

// A canvas carries a table of its own, a window of the back end the back
// end's: each sets every member.
TEST(WindowTables, EachWindowCarriesATableThatSetsEveryMember)
{
    VxWindow *window = vx_ws_open_window(0, 0, 8, 8, "tables");
    VxWindow *canvas = vx_ws_open_canvas(8, 8, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(window->back_end, vx_ws_headless());
    EXPECT_EQ(canvas->back_end->backend, VxBackend::Canvas);
    EXPECT_EQ(vx_ws_unset_member(*canvas->back_end), nullptr);
    vx_ws_close_window(canvas);
    vx_ws_close_window(window);
    EXPECT_EQ(vx_ws_canvas_count(), 0);
}
