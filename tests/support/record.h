// The calling thread's record prepared for a test: the given plot level,
// messages on standard output and warnings shown.
#ifndef VEXLAR_TESTS_SUPPORT_RECORD_H
#define VEXLAR_TESTS_SUPPORT_RECORD_H

struct PlotState;

PlotState *record_at_level(int level);

// Frees the calling thread's record, whatever an earlier test left in it (an
// open plot, settings), so that the next routine starts from the first-use
// defaults.
void fresh_record();

#endif
