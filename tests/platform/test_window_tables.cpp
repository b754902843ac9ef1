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
