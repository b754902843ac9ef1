// Pending bodies of the text engine's feature interfaces (see
// kernel/text_features.h) whose modules are not built yet. Each block
// belongs to one module: the module defines the same routines in its own
// file and deletes its block here (a forgotten block shows as a duplicate
// symbol when linking). Until a module lands nothing can select its feature.
// Every feature module has landed: no block is pending.
#include "kernel/state.h"
#include "kernel/text_features.h"
