// The octree quantiser of the palette writers.
//
// Every colour walks down the tree by one bit of red, green and blue per
// level; level 8 holds one leaf per distinct colour. Whenever there are more
// than 256 leaves, the deepest inner node created last is merged into a
// single leaf. The palette takes one entry per leaf, in tree order.
#include "output/codecs/quantise.h"

#include <cstddef>
#include <new>

namespace {

struct OctreeNode {
    // 64-bit counts and sums: one leaf may collect any number of pixels.
    uint64_t pixel_count = 0;
    uint64_t red_sum = 0;
    uint64_t green_sum = 0;
    uint64_t blue_sum = 0;
    uint8_t tree_level = 0;
    uint8_t is_leaf = 0;
    uint8_t palette_index = 0;
    OctreeNode *children[8] = {};
    OctreeNode *next_reducible = nullptr;
};

struct Octree {
    OctreeNode *root = nullptr;
    int32_t leaf_count = 0;
    int32_t palette_count = 0;
    OctreeNode *reducible[9] = {};
};

constexpr uint8_t kMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

int child_index(uint8_t r, uint8_t g, uint8_t b, int level)
{
    const uint8_t m = kMask[level];
    return ((r & m) ? 4 : 0) | ((g & m) ? 2 : 0) | ((b & m) ? 1 : 0);
}

void qqoctadd(Octree &t, OctreeNode **slot, uint8_t r, uint8_t g, uint8_t b, int level)
{
    for (;;) {
        if (*slot == nullptr) {
            auto *node = new (std::nothrow) OctreeNode;
            if (node == nullptr) return;  // the pixel is not counted
            node->tree_level = static_cast<uint8_t>(level);
            if (level == 8) {
                node->is_leaf = 1;
                t.leaf_count += 1;
            } else {
                node->next_reducible = t.reducible[level];
                t.reducible[level] = node;
            }
            *slot = node;
        }
        OctreeNode *node = *slot;
        if (node->is_leaf) {
            node->pixel_count += 1;
            node->red_sum += r;
            node->green_sum += g;
            node->blue_sum += b;
            return;
        }
        slot = &node->children[child_index(r, g, b, level)];
        level += 1;
    }
}

// Merge the deepest inner node created last into one leaf.
bool reduce_once(Octree &t)
{
    int level = 7;
    while (level >= 0 && t.reducible[level] == nullptr) --level;
    if (level < 0) return false;
    OctreeNode *node = t.reducible[level];
    t.reducible[level] = node->next_reducible;
    node->next_reducible = nullptr;
    for (OctreeNode *&child : node->children) {
        if (child == nullptr) continue;
        node->pixel_count += child->pixel_count;
        node->red_sum += child->red_sum;
        node->green_sum += child->green_sum;
        node->blue_sum += child->blue_sum;
        delete child;
        child = nullptr;
        t.leaf_count -= 1;
    }
    node->is_leaf = 1;
    t.leaf_count += 1;
    return true;
}

void qqoctvlt(Octree &t, OctreeNode *node, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    if (node == nullptr) return;
    if (node->is_leaf) {
        if (t.palette_count >= 256) return;
        const uint64_t n = node->pixel_count > 0 ? node->pixel_count : 1;
        node->palette_index = static_cast<uint8_t>(t.palette_count);
        red[t.palette_count] = static_cast<uint8_t>(node->red_sum / n);
        green[t.palette_count] = static_cast<uint8_t>(node->green_sum / n);
        blue[t.palette_count] = static_cast<uint8_t>(node->blue_sum / n);
        t.palette_count += 1;
        return;
    }
    for (OctreeNode *child : node->children) qqoctvlt(t, child, red, green, blue);
}

uint8_t qqoctclr(const OctreeNode *node, uint8_t r, uint8_t g, uint8_t b)
{
    int level = 0;
    while (node != nullptr && !node->is_leaf && level < 8) {
        node = node->children[child_index(r, g, b, level)];
        level += 1;
    }
    return node != nullptr ? node->palette_index : 0;
}

void qqoctdel(OctreeNode **slot)
{
    if (*slot == nullptr) return;
    for (OctreeNode *&child : (*slot)->children) qqoctdel(&child);
    delete *slot;
    *slot = nullptr;
}

} // namespace

int32_t qqquant(const uint8_t *rgb, int32_t width, int32_t height, uint8_t *index, uint8_t *red, uint8_t *green,
                uint8_t *blue)
{
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = 0;
    if (width <= 0 || height <= 0) return 0;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    Octree t;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t *p = rgb + 3 * i;
        qqoctadd(t, &t.root, p[0], p[1], p[2], 0);
        while (t.leaf_count > 256 && reduce_once(t)) {
        }
    }
    qqoctvlt(t, t.root, red, green, blue);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t *p = rgb + 3 * i;
        index[i] = qqoctclr(t.root, p[0], p[1], p[2]);
    }
    qqoctdel(&t.root);
    return t.palette_count;
}
