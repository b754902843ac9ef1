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
    // Moved, the descriptor goes with it (so that a list can hold them).
    VxDescriptor(VxDescriptor &&other) noexcept : fd(other.release()) {}
    VxDescriptor &operator=(VxDescriptor &&other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~VxDescriptor() { reset(-1); }
    // Close what is held and hold d.
    void reset(int d)
    {
        if (fd >= 0) ::close(fd);
        fd = d;
    }
    // Give up the descriptor without closing it.
    int release()
    {
        const int d = fd;
        fd = -1;
        return d;
    }
};

#endif
