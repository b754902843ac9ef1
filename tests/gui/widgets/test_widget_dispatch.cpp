// Widget callbacks: the order of the calls, the by-address form, the
// cells of tables, and what each kind of widget does with a user's action
// before its callbacks run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/threads.h"
#include "support/toolkit_input.h"
#include "support/widget_dialog.h"

namespace {

// What the callbacks saw, in order.
std::vector<std::string> g_calls;

void plain(int id) { g_calls.push_back("plain " + std::to_string(id)); }
void data(int id, void *p)
{
    // A non-null p is read as a std::string, so whatever is registered with this callback must be
    // null or the address of a live std::string such as user_.
    g_calls.push_back("data " + std::to_string(id) + (p == nullptr ? " null" : " " + *static_cast<std::string *>(p)));
}
void cell(int id, int row, int column)
{
    g_calls.push_back("table " + std::to_string(id) + " " + std::to_string(row) + " " + std::to_string(column));
}
void wheel(int id, int v) { g_calls.push_back("wheel " + std::to_string(id) + " " + std::to_string(v)); }
void plain_by_address(int *id) { g_calls.push_back("plain& " + std::to_string(*id)); }
void data_by_address(int *id, void *) { g_calls.push_back("data& " + std::to_string(*id)); }
void table_by_address(int *id, int *a, int *b)
{
    g_calls.push_back("table& " + std::to_string(*id) + " " + std::to_string(*a) + " " + std::to_string(*b));
}
void value_by_address(int *id, int *v) { g_calls.push_back("wheel& " + std::to_string(*id) + " " + std::to_string(*v)); }

// A by-address callback reaches the registration in the by-value type.
template <class To, class From> To as_registered(From f) { return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f)); }

class WidgetDispatch : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override { g_calls.clear(); }
    void set_by_address(bool on)
    {
        // The mode byte is inverted: 0 turns the by-address form on, 1 turns it off.
        const uint8_t mode = on ? 0 : 1;
        qqdlang(qqgglb(), &mode);
    }
    // A member rather than a local, so its address stays valid for as long as any dialog in the
    // test body holds it as user data.
    std::string user_ = "user";
};

} // namespace

TEST_F(WidgetDispatch, PlainThenDataThenTheTablesCell)
{
    WidgetDialog d;
    // add returns an index into widget_entries, while callbacks and toolkit_input take the id,
    // which is index + 1. Index 0 is already taken by the dialog itself, so this button has index
    // 1 and reports as "plain 2".
    const int push = d.add(kWidgetPush, VxWidgetType::PushButton);
    // The data callback is registered before the plain one, yet the plain one is expected first:
    // the order of calls is fixed by kind, not by registration.
    vx_widget_set_data(d.ctx(), push, data, &user_);
    vx_widget_set_plain(d.ctx(), push, plain);
    ASSERT_TRUE(toolkit_input::click(push + 1));
    d.pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"plain 2", "data 2 user"}));
    EXPECT_EQ(d.ctx()->widget_entries[push].value.i, 1);

    g_calls.clear();
    // Without headers the cells are stored row by row from index 0. In this 2 by 2 table cells[3]
    // is therefore row 2, column 2, and cells[1] is row 1, column 2.
    const int table = d.add_table(2, 2, 0, true);
    vx_widget_set_table(d.ctx(), table, cell);
    vx_widget_set_plain(d.ctx(), table, plain);
    ASSERT_TRUE(vx_tkh_type(d.table(table)->cells[3]->window, "x"));
    d.pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"plain 3", "table 3 2 2"}));
    // With cb_data as well, the data during a cell event is the pair.
    g_calls.clear();
    // Although &user_ is registered, p points to two ints, row and column, while a cell event
    // runs. Casting it to std::string here, as data does, would be undefined. The lambda captures
    // nothing because it has to convert to a plain function pointer.
    vx_widget_set_data(d.ctx(), table, [](int id, void *p) {
        const int *pair = static_cast<const int *>(p);
        g_calls.push_back("pair " + std::to_string(pair[0]) + " " + std::to_string(pair[1]));
    }, &user_);
    ASSERT_TRUE(vx_tkh_type(d.table(table)->cells[1]->window, "y"));
    d.pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"plain 3", "pair 1 2", "table 3 1 2"}));
    // Afterwards the data pointer is the script's again.
    EXPECT_EQ(d.ctx()->widget_entries[table].cb_user_data, &user_);
    EXPECT_EQ(std::u16string(d.table(table)->cells[1]->text), u"y");
}

TEST_F(WidgetDispatch, ByAddressCallbacksGetTheAddressesOfTheirValues)
{
    WidgetDialog d;
    const int push = d.add(kWidgetPush, VxWidgetType::PushButton);
    const int table = d.add_table(1, 3, 0, true);
    const int draw = d.add(kWidgetDraw, VxWidgetType::Draw);
    set_by_address(true);
    vx_widget_set_plain(d.ctx(), push, as_registered<WidgetCallback>(plain_by_address));
    vx_widget_set_data(d.ctx(), push, as_registered<WidgetDataCallback>(data_by_address), nullptr);
    vx_widget_set_table(d.ctx(), table, as_registered<WidgetTableCallback>(table_by_address));
    // Index 0 is the dialog's own entry. A table callback there gets the new width and height
    // instead of a cell, which gives "table& 1 300 120" for the resize below.
    vx_widget_set_table(d.ctx(), 0, as_registered<WidgetTableCallback>(table_by_address));
    vx_widget_set_value(d.ctx(), draw, as_registered<WidgetValueCallback>(value_by_address));
    // A callback registered by value keeps its form when the mode changes.
    set_by_address(false);
    // The form is fixed at registration. This button is registered by value and the mode is
    // switched back on before its click; if the mode were looked up at the time of the call, plain
    // would get an address instead of the id 5.
    const int other = d.add(kWidgetPush, VxWidgetType::PushButton);
    vx_widget_set_plain(d.ctx(), other, plain);
    set_by_address(true);
    toolkit_input::click(push + 1);
    vx_tkh_type(d.table(table)->cells[2]->window, "z");
    toolkit_input::wheel(draw + 1, -1);
    toolkit_input::click(other + 1);
    toolkit_input::resize(1, 300, 120);
    d.pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"plain& 2", "data& 2", "table& 3 1 3", "wheel& 4 -1", "plain 5",
                                                 "table& 1 300 120"}));
}

TEST_F(WidgetDispatch, ACellCallbackCountsDataRowsAndColumnsAndHeadersCallNothing)
{
    // The header argument takes the values 0 to 3, from no headers to both a header row and a
    // header column. The number of cells changes with it, the numbering of the data cells must
    // not.
    for (int header = 0; header < 4; ++header) {
        WidgetDialog d;
        const int table = d.add_table(2, 3, header, true);
        vx_widget_set_table(d.ctx(), table, cell);
        g_calls.clear();
        TableRecord *t = d.table(table);
        std::vector<std::string> want;
        for (int k = 0; k < t->cell_count; ++k) {
            ASSERT_TRUE(vx_tkh_type(t->cells[k]->window, "1"));
            // Header cells carry row 0 or column 0, so this keeps the data cells alone. Every cell
            // is typed into, which makes a call from a header show up as an extra entry in
            // g_calls.
            if (t->cells[k]->row > 0 && t->cells[k]->column > 0)
                want.push_back("table 2 " + std::to_string(t->cells[k]->row) + " " + std::to_string(t->cells[k]->column));
        }
        d.pump();
        EXPECT_EQ(g_calls, want) << header;
        // A 2 by 3 table has 6 data cells whatever its headers. Without this check a wrong row or
        // column in the record could empty both lists and the comparison would still pass.
        EXPECT_EQ(want.size(), 6u);
    }
}

TEST_F(WidgetDispatch, CellsThatCannotBeEditedCallOnAClickOrReturn)
{
    WidgetDialog d;
    // Both headers make this a 3 by 3 grid, so a cell's index is row * 3 + column: 4 is row 1,
    // column 1, and 8 is row 2, column 2. Index 1 falls in row 0, the header row.
    const int table = d.add_table(2, 2, 3, false);
    vx_widget_set_table(d.ctx(), table, cell);
    TableRecord *t = d.table(table);
    vx_tkh_click(t->cells[4]->window);                      // row 1, column 1
    vx_tkh_key(t->cells[8]->window, VX_KEY_RETURN, false);  // row 2, column 2
    vx_tkh_click(t->cells[1]->window);                      // a header
    vx_tkh_type(t->cells[5]->window, "q");                  // no edits here
    d.pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"table 2 1 1", "table 2 2 2"}));
}

TEST_F(WidgetDispatch, EachKindSetsItsStateBeforeItsCallbacks)
{
    WidgetDialog d;
    WidgetContext *ctx = d.ctx();
    const int check = d.add(kWidgetCheck, VxWidgetType::CheckButton);
    const int list = d.add(kWidgetList, VxWidgetType::List);
    const int drop = d.add(kWidgetDropList, VxWidgetType::DropList);
    const int box1 = d.add(kWidgetBoxButton, VxWidgetType::RadioButton);
    const int box2 = d.add(kWidgetBoxButton, VxWidgetType::RadioButton);
    const int box3 = d.add(kWidgetBoxButton, VxWidgetType::RadioButton);
    const int scale = d.add(kWidgetScaleH, VxWidgetType::Scale);
    const int draw = d.add(kWidgetDraw, VxWidgetType::Draw);
    const int entry = d.add(kWidgetPopupEntry, VxWidgetType::MenuItem, 0, "&Save");
    const int label = d.add(kWidgetLabel, VxWidgetType::Label);
    // The three buttons become one group by sharing value2.i, the index of the first. This must be
    // set before the click on box2, which updates the whole group.
    for (int i : {box1, box2, box3}) ctx->widget_entries[i].value2.i = box1;
    const char *items[] = {"a", "b", "c"};
    vx_tk()->set_items(d.widget(list), items, 3);
    vx_tk()->set_items(d.widget(drop), items, 3);
    for (int i = 1; i < ctx->widget_count; ++i) vx_widget_set_plain(ctx, i, plain);
    // These are static because the callback below must be a captureless lambda, and such a lambda
    // can still reach static variables.
    static int busy_seen = -1;
    static WidgetContext *busy_ctx = nullptr;
    busy_ctx = ctx;
    // Samples the busy flag while the callbacks of the drop list run. It logs nothing, so the
    // expected calls for drop are still the single plain one; the flag must read 1 here and 0 once
    // the pump is done.
    vx_widget_set_data(ctx, drop, [](int, void *) { busy_seen = busy_ctx->widget_dlist_busy; }, nullptr);
    vx_widget_set_value(ctx, draw, wheel);

    // Each action starts from an empty log, and the result is a copy, so a later run does not
    // change an earlier one.
    const auto run = [&](auto act) {
        g_calls.clear();
        act();
        d.pump();
        return g_calls;
    };
    const auto one = [](int index) { return std::vector<std::string>{"plain " + std::to_string(index + 1)}; };
    EXPECT_EQ(run([&] { toolkit_input::click(check + 1); }), one(check));
    EXPECT_EQ(ctx->widget_entries[check].value.i, 1);
    EXPECT_EQ(run([&] { toolkit_input::click(check + 1); }), one(check));
    EXPECT_EQ(ctx->widget_entries[check].value.i, 0);
    EXPECT_EQ(run([&] { toolkit_input::select(list + 1, 3); }), one(list));
    EXPECT_EQ(ctx->widget_entries[list].value.i, 3);
    EXPECT_EQ(run([&] { toolkit_input::select(drop + 1, 2); }), one(drop));
    EXPECT_EQ(ctx->widget_entries[drop].value.i, 2);
    EXPECT_EQ(busy_seen, 1);
    EXPECT_EQ(ctx->widget_dlist_busy, 0);
    EXPECT_EQ(run([&] { toolkit_input::click(box2 + 1); }), one(box2));
    // Every member of the group stores the position of the chosen button, counted from 1, so all
    // three hold 2 after the click on box2. The on or off state of a single button is found in its
    // view instead.
    for (int i : {box1, box2, box3}) EXPECT_EQ(ctx->widget_entries[i].value.i, 2) << i;
    VxWidgetView view;
    ASSERT_TRUE(vx_tkh_view(d.widget(box1), &view));
    EXPECT_EQ(view.value, 0);
    ASSERT_TRUE(vx_tkh_view(d.widget(box2), &view));
    EXPECT_EQ(view.value, 1);
    // (The value a scale takes from its range: test_widget_composites.cpp.)
    EXPECT_EQ(run([&] { toolkit_input::scroll(scale + 1, 40); }), one(scale));
    EXPECT_EQ(run([&] { toolkit_input::click(draw + 1); }), one(draw));
    // The drawing area has a plain callback too, but the wheel reaches the value callback alone.
    EXPECT_EQ(run([&] { toolkit_input::wheel(draw + 1, 1); }),
              std::vector<std::string>{"wheel " + std::to_string(draw + 1) + " 1"});
    EXPECT_EQ(run([&] { toolkit_input::menu("&Save"); }), one(entry));
    EXPECT_EQ(run([&] { toolkit_input::click(label + 1); }), one(label));
    // A program's selection is silent; so is a disabled widget.
    EXPECT_EQ(run([&] { vx_tk()->set_selection(d.widget(list), 1); }), std::vector<std::string>{});
    qqSetStatus(ctx, check, 2);
    EXPECT_EQ(run([&] { toolkit_input::click(check + 1); }), std::vector<std::string>{});
}

TEST_F(WidgetDispatch, TextFieldsCallBackAsTheCallOptionSays)
{
    // Expected calls for two keystrokes and for one Return: option 0 gives 0 and 1, option 1 gives
    // 2 and 0, option 2 gives 2 and 1.
    const struct {
        uint8_t option;  // RETU, CHAN, BOTH
        int on_change, on_return;
    } cases[] = {{0, 0, 1}, {1, 2, 0}, {2, 2, 1}};
    for (const auto &c : cases) {
        WidgetDialog d;
        d.ctx()->widget_text_callback = c.option;
        const int text = d.add_text();
        const int dialog_text = d.add_text(kWidgetDialogText);
        vx_widget_set_plain(d.ctx(), text, plain);
        vx_widget_set_plain(d.ctx(), dialog_text, plain);
        g_calls.clear();
        toolkit_input::type(text + 1, "ab");  // two keystrokes, two changes
        d.pump();
        // The option is converted to int because a uint8_t would be printed as a character in the
        // failure message.
        EXPECT_EQ(static_cast<int>(g_calls.size()), c.on_change) << int(c.option);
        // The UTF-16 buffer follows the typing even under option 0, where no change callback runs.
        EXPECT_EQ(std::u16string(static_cast<char16_t *>(d.ctx()->widget_entries[text].value.p)), u"ab");
        g_calls.clear();
        toolkit_input::key(text + 1, VX_KEY_RETURN);
        // Both fields share the callback plain, so a call from this one would raise the count to 2
        // under options 0 and 2, and to 1 under option 1.
        toolkit_input::key(dialog_text + 1, VX_KEY_RETURN);  // the text dialog's field has no Return call
        d.pump();
        EXPECT_EQ(static_cast<int>(g_calls.size()), c.on_return) << int(c.option);
        // The program's own text change calls nothing and leaves the buffer.
        g_calls.clear();
        vx_tk()->set_text(d.widget(text), "set");
        d.pump();
        EXPECT_TRUE(g_calls.empty());
        // A text put back after a failed mask notifies once more: ignored.
        d.ctx()->widget_text_restored = 1;
        toolkit_input::type(text + 1, "q");
        d.pump();
        EXPECT_EQ(d.ctx()->widget_text_restored, 0);
        EXPECT_EQ(static_cast<int>(g_calls.size()), 0) << int(c.option);
    }
}
