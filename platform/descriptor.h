// An open file descriptor that is closed with its owner.
#ifndef VEXLAR_PLATFORM_DESCRIPTOR_H
#define VEXLAR_PLATFORM_DESCRIPTOR_H

#include <unistd.h>

struct VxDescriptor {
    int fd = -1;
    VxDescriptor() = default;
    explicit VxDescriptor(int d) : fd(d) {}
    VxDescriptor(const VxDescriptor &) = delete;
    VxDescriptor &operator=(const VxDescriptor &) = delete;
    ~VxDescriptor() { reset(-1); }
    // Close what is held and hold d.
    void reset(int d)
    {
        if (fd >= 0) ::close(fd);
        fd = d;
    }
};

#endif
