// Fixture of the link-level layer check: a quick plot that calls the
// charts, the fields and the 3D graphics downwards (allowed) and a routine
// of gui/ (planted: gui/ and quick/ lie side by side).
int vx_fixture_charts_service(int x);
int vx_fixture_fields_service(int x);
int vx_fixture_plot3d_service(int x);
int vx_fixture_gui_service(int x);

int vx_fixture_quick_service(int x)
{
    return vx_fixture_charts_service(x) + vx_fixture_fields_service(x) + vx_fixture_plot3d_service(x);
}

int vx_fixture_quick_entry()
{
    return vx_fixture_gui_service(1);
}
