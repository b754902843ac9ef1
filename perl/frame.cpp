// The wrapper frame: argument conversion, outputs and results, and the
// storage of one call.
#include "perl/glue.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// ---- Arguments ----

namespace {

[[noreturn]] void out_of_int_range(const char *routine, const char *arg, SV *value)
{
    croak("Vexlar::%s: %s is %" SVf ", not an integer in the range of a C int (%d to %d)", routine, arg,
          SVfARG(value), INT_MIN, INT_MAX);
}

} // namespace

int vxl_pl_int(SV *sv, const char *routine, const char *arg)
{
    // Get-magic once: a tied FETCH or an overloaded conversion runs one
    // time, as for any other argument.
    SvGETMAGIC(sv);
    if (SvIOK(sv)) {
        if (SvIsUV(sv)) {
            const UV u = SvUVX(sv);
            if (u > static_cast<UV>(INT_MAX))
                out_of_int_range(routine, arg, sv_2mortal(newSVuv(u)));
            return static_cast<int>(u);
        }
        const IV v = SvIVX(sv);
        if (v < INT_MIN || v > INT_MAX)
            out_of_int_range(routine, arg, sv_2mortal(newSViv(v)));
        return static_cast<int>(v);
    }
    // Everything else through its numeric value (undef and text with Perl's
    // warnings), truncated toward zero; NaN fails both comparisons.
    const NV v = SvNV_nomg(sv);
    if (!(v > static_cast<NV>(INT_MIN) - 1.0 && v < static_cast<NV>(INT_MAX) + 1.0))
        out_of_int_range(routine, arg, sv_2mortal(newSVnv(v)));
    return static_cast<int>(v);
}

short vxl_pl_short(SV *sv, const char *routine, const char *arg)
{
    return static_cast<short>(static_cast<uint16_t>(vxl_pl_int(sv, routine, arg)));
}

long vxl_pl_long(SV *sv, const char *routine, const char *arg)
{
    return vxl_pl_int(sv, routine, arg);
}

double vxl_pl_dbl(SV *sv)
{
    return SvNV(sv);
}

char *vxl_pl_str(SV *sv)
{
    return SvPV_nolen(sv);
}

char *vxl_pl_bytes(SV *sv, long *len)
{
    STRLEN n = 0;
    char *p = SvPV(sv, n);
    *len = static_cast<long>(n);
    return p;
}

AV *vxl_pl_av(SV *ref)
{
    SvGETMAGIC(ref);
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVAV)
        croak("Not an ARRAY reference");
    return reinterpret_cast<AV *>(SvRV(ref));
}

void vxl_pl_usage(CV *cv, const char *usage)
{
    croak_xs_usage(cv, usage);
}

// ---- Outputs and results ----
// sv_set* croak on a read-only scalar; the routine has returned by then.

void vxl_pl_set_int(SV *sv, IV v)
{
    sv_setiv(sv, v);
    SvSETMAGIC(sv);
}

void vxl_pl_set_dbl(SV *sv, NV v)
{
    sv_setnv(sv, v);
    SvSETMAGIC(sv);
}

void vxl_pl_ret_str(SV *targ, const char *s)
{
    if (s != nullptr)
        sv_setpv(targ, s);
    else
        sv_setsv(targ, &PL_sv_undef);
    SvSETMAGIC(targ);
}

void vxl_pl_out_str(SV *sv, const char *s)
{
    sv_setpv(sv, s);
}

void vxl_pl_out_bytes(SV *sv, const char *s, size_t n)
{
    sv_setpvn(sv, s, n);
    SvSETMAGIC(sv);
}

// ---- Storage ----
// Each block carries a header that points at a cell on Perl's save stack.
// vxl_pl_free empties the cell and releases the block at once; a croak
// between allocation and vxl_pl_free (a dying FETCH in a later conversion,
// a read-only output) leaves the block in its cell, and the scope that
// the croak unwinds releases it.

namespace {

struct Cell {
    void *block;
};

struct alignas(16) Header {
    Cell *cell;
};

void release_cell(pTHX_ void *p)
{
    Cell *cell = static_cast<Cell *>(p);
    std::free(cell->block);
    std::free(cell);
}

} // namespace

void *vxl_pl_alloc(long count, size_t size)
{
    if (count < 0)
        croak("Vexlar: negative count %ld", count);
    if (size != 0 && static_cast<unsigned long>(count) > (SIZE_MAX - sizeof(Header)) / size)
        croak("Vexlar: %ld elements do not fit in memory", count);
    Cell *cell = static_cast<Cell *>(std::malloc(sizeof(Cell)));
    if (cell == nullptr)
        croak("Vexlar: out of memory");
    cell->block = nullptr;
    SAVEDESTRUCTOR_X(release_cell, cell);
    void *block = std::calloc(1, sizeof(Header) + static_cast<size_t>(count) * size);
    if (block == nullptr)
        croak("Vexlar: out of memory for %ld elements", count);
    cell->block = block;
    static_cast<Header *>(block)->cell = cell;
    return static_cast<Header *>(block) + 1;
}

void vxl_pl_free(void *p)
{
    if (p == nullptr)
        return;
    Header *h = static_cast<Header *>(p) - 1;
    h->cell->block = nullptr;
    std::free(h);
}

// ---- Glue state ----
// Plain process-wide values shared by every interpreter; atomics so that
// interpreters on several threads do not race on them.

namespace {
std::atomic<int> g_nspline{200};
std::atomic<int> g_imgop{0};
} // namespace

int vxl_pl_nspline(void) { return g_nspline.load(std::memory_order_relaxed); }
void vxl_pl_set_nspline(int n) { g_nspline.store(n, std::memory_order_relaxed); }
int vxl_pl_imgop(void) { return g_imgop.load(std::memory_order_relaxed); }
void vxl_pl_set_imgop(int on) { g_imgop.store(on, std::memory_order_relaxed); }
