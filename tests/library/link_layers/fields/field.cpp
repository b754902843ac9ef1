// Fixture of the link-level layer check: a fields object that calls the
// charts downwards (allowed) and a routine of plot3d/ (planted: the fields
// lie below the 3D graphics).
int vx_fixture_charts_service(int x);
int vx_fixture_plot3d_service(int x);

int vx_fixture_fields_service(int x)
{
    return vx_fixture_charts_service(x) * 2;
}

int vx_fixture_fields_entry()
{
    return vx_fixture_plot3d_service(1);
}
