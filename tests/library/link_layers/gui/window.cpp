// Fixture of the link-level layer check: a gui object that calls the 3D
// graphics downwards (allowed) and a routine of the quick plots (planted:
// gui/ and quick/ lie side by side, neither uses the other).
int vx_fixture_plot3d_service(int x);
int vx_fixture_quick_service(int x);

int vx_fixture_gui_service(int x)
{
    return vx_fixture_plot3d_service(x) - 1;
}

int vx_fixture_gui_entry()
{
    return vx_fixture_quick_service(1);
}
