// Fixture of the link-level layer check: a screen object of gui/ that
// calls the 3D graphics downwards (allowed) and a routine of the widgets
// (planted: the widgets lie above the screen driver).
int vx_fixture_plot3d_service(int x);
int vx_fixture_widgets_service(int x);

int vx_fixture_gui_service(int x)
{
    return vx_fixture_plot3d_service(x) - 1;
}

int vx_fixture_gui_entry()
{
    return vx_fixture_widgets_service(1);
}
