// What kernel/strings.cpp refers to beyond the number reading the BDF
// reader uses: never called by the reader, so reaching one is a fault.
#include <cstdlib>

struct PlotState;

void qqerror(PlotState *, int, const char *) { std::abort(); }
int qqfcha(double, int, char *, int, int) { std::abort(); }
int qqicha(int, char *, int, int, int) { std::abort(); }
