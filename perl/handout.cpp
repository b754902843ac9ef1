// Blocks of the library handed to scripts, and Vexlar::freeptr, which
// releases those and nothing else: a script can pass it any value, and a
// Perl string's buffer or a stray number must never reach free().
#include "perl/glue.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

#include <vexlar.h>

namespace {

// Shared by every interpreter of the process, like the rest of the glue
// state; the lock makes hand-out and release from several threads safe.
std::mutex g_lock;
std::unordered_set<uintptr_t> *g_blocks = nullptr;

} // namespace

SV *vxl_pl_hand_out(void *block)
{
    if (block == nullptr)
        return newSV(0);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_blocks == nullptr)
            g_blocks = new std::unordered_set<uintptr_t>;
        g_blocks->insert(reinterpret_cast<uintptr_t>(block));
    }
    return newSVuv(reinterpret_cast<uintptr_t>(block));
}

void *vxl_pl_take_back(SV *sv)
{
    SvGETMAGIC(sv);
    // Any number is looked up (the record decides); a reference or a
    // string that is no number names no block.
    if (SvROK(sv) || !SvOK(sv) || !looks_like_number(sv))
        return nullptr;
    const uintptr_t key = SvUV_nomg(sv);
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_blocks == nullptr || g_blocks->erase(key) == 0)
        return nullptr;
    return reinterpret_cast<void *>(key);
}

XS_EXTERNAL(XS_Vexlar_freeptr)
{
    dXSARGS;
    if (items != 1)
        vxl_pl_usage(cv, "s");
    void *block = vxl_pl_take_back(ST(0));
    if (block != nullptr) {
        freeptr(block);
        vxl_pl_after_call();
    }
    else if (SvOK(ST(0)) && ckWARN(WARN_MISC))
        warner(packWARN(WARN_MISC), "Vexlar::freeptr: not a block that Vexlar handed out, nothing freed");
    XSRETURN_EMPTY;
}
