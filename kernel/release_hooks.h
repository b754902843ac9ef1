// Freeing what a state record owns.
//
// Each subsystem that hangs memory off PlotState (a subordinate record, a
// heap buffer) registers one release function here from a static
// initialiser in its own file. delglb and thrfin run all of them, so a
// record is never freed with anything still attached to it, and the thread
// code needs no knowledge of the owners.
#ifndef VEXLAR_KERNEL_RELEASE_HOOKS_H
#define VEXLAR_KERNEL_RELEASE_HOOKS_H

struct PlotState;

using VxReleaseHook = void (*)(PlotState *);

// Register a hook; returns true so that it can initialise a static flag.
bool vx_register_release_hook(VxReleaseHook hook);
// Run every registered hook on the record (each must null what it frees).
void vx_run_release_hooks(PlotState *s);

#endif
