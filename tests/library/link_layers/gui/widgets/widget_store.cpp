// Fixture of the link-level layer check: an object of the widgets' store,
// the bottom floor of gui/widgets/, that offers a routine the dialogs call
// downwards (allowed) and calls a routine of the dialogs (planted: the
// store calls nothing of the files above it).
int vx_fixture_widgets_service(int x);

int vx_fixture_store_service(int x)
{
    return x * 3;
}

int vx_fixture_store_entry()
{
    return vx_fixture_widgets_service(2);
}
