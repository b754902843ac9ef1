// Fixture of the link-level layer check: a kernel object that calls a
// routine defined in output/ (planted, the check must name it) and defines
// one that output/ calls downwards (allowed), and a variable that
// platform/ reads (planted: platform/ lies below the kernel).
void vx_fixture_upward_call();

int vx_fixture_kernel_value = 3;

int vx_fixture_downward_call(int x)
{
    return x + 1;
}

void vx_fixture_kernel_entry()
{
    vx_fixture_upward_call();
}
