// Fixture of the link-level layer check: a platform object that reads a
// variable of the kernel (planted, the check must name it).
extern int vx_fixture_kernel_value;

int vx_fixture_platform_read()
{
    return vx_fixture_kernel_value;
}
