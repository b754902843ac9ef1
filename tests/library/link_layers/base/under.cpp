// Fixture of the link-level layer check: a base object that calls a
// routine of platform/ (planted: base/ lies below every other folder).
int vx_fixture_platform_read();

int vx_fixture_base_entry()
{
    return vx_fixture_platform_read() + 1;
}
