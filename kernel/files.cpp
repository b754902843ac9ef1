#include "kernel/files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "kernel/state.h"

FILE *vx_create_new_file(const char *name, const char *mode)
{
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = ::fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
    return f;
}

// Provisional: the versioning rules of the file-exists modes replace this.
int gfilnn(PlotState *, char *) { return 0; }
