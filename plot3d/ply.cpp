// The PLY mesh: the filled 3D polygons of a plot collected with shared
// vertices and written as an ASCII PLY file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "plot3d/zbuffer.h"

namespace {

// Gathers filled polygons into one mesh that lives in the plot state and later writes it as text.
// qqply1 creates the mesh on first use, makes room, and stores each polygon as a count followed by
// vertex numbers, using a hash table so that equal corners share a number. qqply2 writes the mesh
// out, or skips that, and releases it either way. plyfin is the public end of a collection: it
// switches the active flag off and has the file written. The arrays, the slot table and the counts
// change together, so growth comes before any storing.
constexpr int32_t kVertexGrowth = 10000;
// Counted in words of the face list, not in faces: a triangle takes four words (its count and
// three vertex numbers), so one step holds 10000 triangles.
constexpr int32_t kFaceGrowth = 40000;
constexpr int32_t kMaxCapacity = 0x3FFFFFFF;

// Empties the mesh but keeps the struct and its warned flag, so a mesh that ran out of memory and
// starts again does not repeat the warning. The zeroed pointers and counts let qqply1 see it as
// not yet created.
void release_arrays(PlyMesh *m)
{
    std::free(m->x);
    std::free(m->y);
    std::free(m->z);
    std::free(m->red);
    std::free(m->green);
    std::free(m->blue);
    std::free(m->faces);
    std::free(m->slots);
    const uint8_t warned = m->warned;
    std::memset(m, 0, sizeof *m);
    m->warned = warned;
}

void release_mesh(PlotState *s)
{
    if (s->obj3d_ply_mesh == nullptr) return;
    release_arrays(s->obj3d_ply_mesh);
    std::free(s->obj3d_ply_mesh);
    s->obj3d_ply_mesh = nullptr;
}

const bool g_release_registered = vx_register_release_hook(release_mesh);

// ---- Vertex lookup ---------------------------------------------------------------------

// Equal vertices share their number: the key is the three coordinates
// (0 and -0 are equal, as the comparison of floats has it) and the colour.
uint32_t float_bits(float v)
{
    // Negative zero compares equal to zero but has another bit pattern; storing plain zero gives
    // both the same hash, as same_vertex treats them as equal.
    if (v == 0.0f) v = 0.0f;
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Must use the same fields as same_vertex: vertices that compare equal have to hash equally, or a
// duplicate would be missed. The colour is packed into one word, so red 1, green 2, blue 3 gives
// 0x030201.
uint32_t vertex_hash(const PlyMesh *m, int32_t i)
{
    uint64_t h = 1469598103934665603ull;
    const uint32_t parts[4] = {float_bits(m->x[i]), float_bits(m->y[i]), float_bits(m->z[i]),
                               static_cast<uint32_t>(m->red[i]) | static_cast<uint32_t>(m->green[i]) << 8 |
                                   static_cast<uint32_t>(m->blue[i]) << 16};
    for (uint32_t p : parts) {
        h ^= p;
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

bool same_vertex(const PlyMesh *m, int32_t a, int32_t b)
{
    return m->x[a] == m->x[b] && m->y[a] == m->y[b] && m->z[a] == m->z[b] && m->red[a] == m->red[b] &&
           m->green[a] == m->green[b] && m->blue[a] == m->blue[b];
}

// The slot of vertex i's key: the slot holding an equal vertex, or the
// empty slot where it belongs.
int32_t find_slot(const PlyMesh *m, int32_t i)
{
    // Works as a remainder only because slot_count is a power of two. The probe wraps round the
    // table and relies on an empty slot to stop at, which the table's size of at least twice the
    // vertex capacity provides.
    const uint32_t mask = static_cast<uint32_t>(m->slot_count - 1);
    uint32_t k = vertex_hash(m, i) & mask;
    while (m->slots[k] != -1 && !same_vertex(m, m->slots[k], i)) k = (k + 1) & mask;
    return static_cast<int32_t>(k);
}

// Slots for twice the vertex capacity, refilled from the stored vertices.
bool rebuild_slots(PlyMesh *m)
{
    // The first capacity of 10000 asks for 20000 slots and gets 32768, the next power of two.
    int32_t count = 1;
    while (count < 2 * m->vertex_capacity) count *= 2;
    int32_t *slots = static_cast<int32_t *>(std::malloc(static_cast<std::size_t>(count) * sizeof(int32_t)));
    if (slots == nullptr) return false;
    for (int32_t k = 0; k < count; ++k) slots[k] = -1;
    // The old table goes only once the new one exists, so a failed allocation leaves the mesh with
    // a working table.
    std::free(m->slots);
    m->slots = slots;
    m->slot_count = count;
    // Every vertex is placed anew because its slot depends on the mask; slots and slot_count must
    // already be set, since find_slot reads them.
    for (int32_t i = 0; i < m->vertex_count; ++i) m->slots[find_slot(m, i)] = i;
    return true;
}

bool grow_vertices(PlyMesh *m, int32_t capacity)
{
    if (!resize_array(m->x, capacity) || !resize_array(m->y, capacity) || !resize_array(m->z, capacity) ||
        !resize_array(m->red, capacity) || !resize_array(m->green, capacity) || !resize_array(m->blue, capacity))
        return false;
    const int32_t old = m->vertex_capacity;
    // Raised only after all six arrays have grown, and before rebuild_slots, which sizes the table
    // from it. If the table fails, the old value returns to match the old table.
    m->vertex_capacity = capacity;
    if (!rebuild_slots(m)) {
        m->vertex_capacity = old;
        return false;
    }
    return true;
}

bool create(PlyMesh *m)
{
    if (grow_vertices(m, kVertexGrowth) && resize_array(m->faces, kFaceGrowth)) {
        m->face_capacity = kFaceGrowth;
        return true;
    }
    release_arrays(m);
    return false;
}

uint8_t colour_byte(double c)
{
    // Written as a negated test so that NaN also ends up as 0. Further down, 0.5 becomes 127.5 +
    // 0.5 = 128.
    if (!(c > 0.0)) return 0;
    if (c >= 1.0) return 255;
    return static_cast<uint8_t>(sat_int(255.0 * c + 0.5));
}

// Capacity step up to at least need; false past the limit.
bool next_capacity(int32_t have, int64_t need, int32_t step, int32_t *out)
{
    // The result ends up strictly above need: have 10000 and need 10000 gives 20000. The 64-bit
    // sum cannot wrap before the limit is tested.
    int64_t cap = have;
    while (cap <= need) cap += step;
    if (cap > kMaxCapacity) return false;
    *out = static_cast<int32_t>(cap);
    return true;
}

// ---- Writing ------------------------------------------------------------------------------

void put_line(std::FILE *f, const char *a, const char *b = "")
{
    std::fputs(a, f);
    std::fputs(b, f);
    std::fputc('\n', f);
}

void put_count(std::FILE *f, const char *head, int32_t n)
{
    char number[16];
    qqicha(n, number, sizeof number, 0, 0);
    put_line(f, head, number);
}

bool write_mesh(std::FILE *f, const PlyMesh *m, const char *object)
{
    // Without a mesh the header is still written, with both counts 0 and no body.
    const int32_t vertices = m != nullptr ? m->vertex_count : 0;
    const int32_t faces = m != nullptr ? m->face_count : 0;
    put_line(f, "ply");
    put_line(f, "format ascii 1.0");
    put_line(f, "comment author: Vexlar");
    put_line(f, "comment object: ", object);
    put_count(f, "element vertex ", vertices);
    put_line(f, "property float x");
    put_line(f, "property float y");
    put_line(f, "property float z");
    put_line(f, "property uchar red");
    put_line(f, "property uchar green");
    put_line(f, "property uchar blue");
    put_count(f, "element face ", faces);
    put_line(f, "property list uchar int vertex_indices");
    put_line(f, "end_header");
    char text[128];
    for (int32_t i = 0; i < vertices; ++i) {
        const float xyz[3] = {m->x[i], m->y[i], m->z[i]};
        for (float v : xyz) {
            qqfcha(v, 6, text, sizeof text, 0);
            std::fputs(text, f);
            std::fputc(' ', f);
        }
        const uint8_t rgb[3] = {m->red[i], m->green[i], m->blue[i]};
        for (int k = 0; k < 3; ++k) {
            qqicha(rgb[k], text, sizeof text, 0, 0);
            std::fputs(text, f);
            std::fputc(k < 2 ? ' ' : '\n', f);
        }
    }
    // The face list is one run of words without separators, so each count tells where the next
    // polygon starts: 3 0 1 2 3 0 2 3 becomes the lines "3 0 1 2" and "3 0 2 3".
    for (int32_t w = 0; m != nullptr && w < m->face_words;) {
        const int32_t n = m->faces[w++];
        qqicha(n, text, sizeof text, 0, 0);
        std::fputs(text, f);
        for (int32_t k = 0; k < n; ++k) {
            std::fputc(' ', f);
            qqicha(m->faces[w++], text, sizeof text, 0, 0);
            std::fputs(text, f);
        }
        std::fputc('\n', f);
    }
    return std::ferror(f) == 0;
}

} // namespace

void qqply1(PlotState *s, const double *x, const double *y, const double *z, const double *r, const double *g,
            const double *b, int n, int *status)
{
    *status = 0;
    if (n < 1) return;
    if (s->obj3d_ply_mesh == nullptr) {
        s->obj3d_ply_mesh = static_cast<PlyMesh *>(std::calloc(1, sizeof(PlyMesh)));
        if (s->obj3d_ply_mesh == nullptr) {
            *status = 1;
            return;
        }
    }
    PlyMesh *m = s->obj3d_ply_mesh;
    if (m->faces == nullptr && !create(m)) {
        *status = 1;
        return;
    }
    // Room is made for the worst case, n new vertices and n + 1 face words, before anything is
    // stored, so running out of memory never leaves half a polygon in the mesh.
    const int64_t face_need = static_cast<int64_t>(n) + m->face_words + 1;
    if (face_need >= m->face_capacity) {
        int32_t cap;
        if (!next_capacity(m->face_capacity, face_need, kFaceGrowth, &cap) || !resize_array(m->faces, cap)) {
            *status = 1;
            return;
        }
        m->face_capacity = cap;
    }
    const int64_t vertex_need = static_cast<int64_t>(n) + m->vertex_count;
    if (vertex_need >= m->vertex_capacity) {
        int32_t cap;
        if (!next_capacity(m->vertex_capacity, vertex_need, kVertexGrowth, &cap) || !grow_vertices(m, cap)) {
            *status = 1;
            return;
        }
    }
    m->faces[m->face_words++] = n;
    for (int i = 0; i < n; ++i) {
        // The corner is written just past the stored vertices so that find_slot can compare it in
        // its float and byte form. If an equal one exists, vertex_count stays and the next corner
        // overwrites it: with 4 stored and a match at 1, the face gets 1 and the count remains 4.
        const int32_t v = m->vertex_count;
        m->x[v] = static_cast<float>(x[i]);
        m->y[v] = static_cast<float>(y[i]);
        m->z[v] = static_cast<float>(z[i]);
        m->red[v] = colour_byte(r[i]);
        m->green[v] = colour_byte(g[i]);
        m->blue[v] = colour_byte(b[i]);
        const int32_t slot = find_slot(m, v);
        if (m->slots[slot] != -1) {
            m->faces[m->face_words++] = m->slots[slot];
            continue;
        }
        m->slots[slot] = v;
        m->faces[m->face_words++] = v;
        m->vertex_count = v + 1;
    }
    ++m->face_count;
}

void qqply2(PlotState *s, const char *file, const char *object, int skip, int *status)
{
    *status = 0;
    if (skip == 0) {
        // A new file by the plot-file naming rules, written whole or not at
        // all; a failure is reported with the name and the reason.
        char name[257];
        qqscpy(name, file != nullptr ? file : "", 256);
        VxNewFile *out = nullptr;
        std::FILE *f = vx_open_new_file(s, name, "w", &out, status);
        if (f != nullptr) {
            write_mesh(f, s->obj3d_ply_mesh, object);
            if (!vx_finish_new_file(s, out, f)) *status = static_cast<int>(Warning::FileError);
        }
    }
    // Reached on every path, so the mesh is gone even when skipped or when the file could not be
    // opened.
    release_mesh(s);
}

extern "C" {

VXL_API void plyfin(const char *file, const char *object)
{
    PlotState *s = jqqlev(1, 3, "plyfin");
    if (s == nullptr) return;
    if (s->obj3d_ply_active == 0) {
        qqerror(s, Warning::PlyNotEnabled, "Output to PLY format is not enabled");
        return;
    }
    // Cleared before writing, so collecting is over whatever becomes of the file, and a second
    // call gets the warning above.
    s->obj3d_ply_active = 0;
    char title[81];
    qqscpy(title, object != nullptr ? object : "", 80);
    // A name that is refused writes nothing; the collected polygons go all
    // the same.
    int status = 0;
    qqply2(s, file, title, 0, &status);
}

} // extern "C"
