// Day numbers and date labels.
//
// Date axes take their user coordinates as day numbers: the signed number
// of days of a date relative to the base date of basdat (Gregorian
// calendar). The base date belongs to the thread's record and survives
// vxlini. The label text of a date and the month stepping of date axes
// whose labels fall on the first day of every month, quarter, half-year,
// year, second month, second year or fourth year live here too.
#ifndef VEXLAR_CHARTS_CALENDAR_H
#define VEXLAR_CHARTS_CALENDAR_H

struct PlotState;

// 1 for a leap year, else 0.
int jqqyea(int year);
// Days of month 1..12 of year (leap years included). A month outside
// 1..12 is taken modulo 12 (0 is December), so that a date made up while
// no base date is set still steps through months.
int jqqmon(int month, int year);

// trfdat and incdat without their guards and the date check: the date of
// day number n (message 111 and 0, 0, 0 without a base date), and the day
// number of a date (message 105 and 0 without a base date). Messages name
// the routine that called.
void calendar_date(PlotState *s, long long n, int *day, int *month, int *year);
int calendar_day(PlotState *s, int day, int month, int year);
// Weekday 1 (Monday) .. 7 (Sunday) of a date, without any check.
int calendar_weekday(int day, int month, int year);

// The label text of a date with the date settings of axis 1..3 (X, Y, Z)
// into out (size bytes with the NUL).
void qqlbdt(PlotState *s, int day, int month, int year, int axis, char *out, int size);
// The first len1, len2, len3 characters of three parts joined by sep
// (none when sep is 0); empty parts are left out with their separator.
void qqlbd2(const char *first, int len1, const char *second, int len2, const char *third, int len3, char sep,
            char *out, int size);
// The day number reached from a by count month steps of kind 1..7 (MONT,
// QUAR, HALF, YEAR, DMON, DYEA, QYEA), forwards when a <= b, backwards
// otherwise; *len receives the nominal step length in days (30, 365, 730,
// 1461). Other kinds return a.
double qqxlab(PlotState *s, double a, double b, double *len, int count, int kind);
// The number of whole month steps of kind 1..7 from a towards b; 0 for
// other kinds. Counting stops after a million months.
int jqqnlb(PlotState *s, double a, double b, int kind);

#endif
