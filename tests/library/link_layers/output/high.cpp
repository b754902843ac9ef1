// Fixture of the link-level layer check: the output/ side of the planted
// upward call, and a downward call into the kernel.
int vx_fixture_downward_call(int x);

int vx_fixture_output_value;

void vx_fixture_upward_call()
{
    vx_fixture_output_value = vx_fixture_downward_call(1);
}
