// Fixture of the link-level layer check: a widget object of gui/ above
// the widgets' store that calls the screen driver and the store downwards
// (allowed) and a routine of the quick plots (planted: gui/ and quick/ lie
// side by side, neither uses the other).
int vx_fixture_gui_service(int x);
int vx_fixture_store_service(int x);
int vx_fixture_quick_service(int x);

int vx_fixture_widgets_service(int x)
{
    return vx_fixture_gui_service(x) + vx_fixture_store_service(x);
}

int vx_fixture_widgets_entry()
{
    return vx_fixture_quick_service(1);
}
