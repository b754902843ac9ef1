// installed_world.cpp - installed_world.c from C++, against an installed
// copy:
//
//     c++ installed_world.cpp -I<prefix>/include -L<prefix>/lib -lvexlar \
//         -Wl,-rpath,<prefix>/lib -o installed_world_cpp
//
// Writes installed_world_cpp.png, the same picture as the C program's.
#include <vexlar.h>

#include <array>

int main()
{
    // The grid: longitudes, then latitudes (from, to, first label, step).
    const std::array<double, 4> x{-180.0, 180.0, -180.0, 60.0}, y{-90.0, 90.0, -90.0, 30.0};
    metafl("PNG");
    setfil("installed_world_cpp.png");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    revscr();
    pagera();
    height(30);
    titlin("The world, from the installed copy", 2);
    axspos(400, 1850);
    axslen(2200, 1100);
    labdig(-1, "XY");
    grafmp(x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3]);
    world();
    gridmp(1, 1);
    title();
    endgrf();
    vxlfin();
    return 0;
}
