// boot_Vexlar: the version handshake with the loading Perl and one sub per
// routine of the module.  Nothing of the library is set up here; the first
// routine a script calls creates the calling thread's state.
#include "perl/glue.h"

// The Perl API version this module was compiled for ("v5.36.0" from the
// headers it was built with); Perl refuses to load a module made for
// another one.  A test build sets it to a foreign version on purpose.
#ifndef VXL_PERL_API_VERSION
#define VXL_PERL_API_VERSION "v" PERL_API_VERSION_STRING
#endif
// The module version, which Perl compares with $Vexlar::VERSION.
#ifndef VXL_MODULE_VERSION
#error "VXL_MODULE_VERSION must name the module version"
#endif

extern "C" __attribute__((visibility("default"))) XSPROTO(boot_Vexlar);

XSPROTO(boot_Vexlar)
{
    // Checks the interpreter layout, the API version and the module
    // version, sets the file name that newXS_deffile records, pops the
    // mark; dies with Perl's own message on a mismatch.
    const I32 ax = Perl_xs_handshake(HS_KEY(TRUE, TRUE, VXL_PERL_API_VERSION, VXL_MODULE_VERSION),
                                     HS_CXT, __FILE__, VXL_PERL_API_VERSION, VXL_MODULE_VERSION);
    for (const VxlPerlSub *sub = vxl_perl_subs; sub->name != nullptr; ++sub)
        Perl_newXS_deffile(aTHX_ sub->name, sub->fn);
    Perl_xs_boot_epilog(aTHX_ ax);
}
