// Fixture of the link-level layer check: a plot3d object that calls the
// fields downwards (allowed) and a routine of gui/ (planted: the 3D
// graphics lie below the screen windows).
int vx_fixture_fields_service(int x);
int vx_fixture_gui_service(int x);

int vx_fixture_plot3d_service(int x)
{
    return vx_fixture_fields_service(x) + 1;
}

int vx_fixture_plot3d_entry()
{
    return vx_fixture_gui_service(1);
}
