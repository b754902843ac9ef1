// Fixture of the link-level layer check: the output/ side of the planted
// upward call, a downward call into the kernel, and a call up into the
// charts (planted: output/ lies below every top folder).
int vx_fixture_downward_call(int x);
int vx_fixture_charts_service(int x);

int vx_fixture_output_value;

void vx_fixture_upward_call()
{
    vx_fixture_output_value = vx_fixture_downward_call(1);
}

int vx_fixture_output_entry()
{
    return vx_fixture_charts_service(2);
}
