// Prints the rows of the file tables (name in the distribution, target
// path, size text; tab-separated), for the build's distribution target.
#include "setup/file_tables.h"

#include <cstdio>

int main()
{
    static char *list[vx_setup::kFileListCapacity];
    const int count = vx_setup::build_file_list(vx_setup::kBaseTable, vx_setup::kBaseTableCount, list,
                                                vx_setup::kFileListCapacity, vx_setup::kGroupMask);
    if (count < 0) return 1;
    for (int i = 0; i + 2 < count; i += 3) std::printf("%s\t%s\t%s\n", list[i], list[i + 1], list[i + 2]);
    return 0;
}
