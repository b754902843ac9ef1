// The calendar: the base date, day numbers and weekdays (basdat, incdat,
// trfdat, nwkday), and the texts and month stepping of date labels.
#include "charts/calendar.h"

#include <cmath>
#include <cstring>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

// Days before the first of each month in a common year. absolute_day adds the leap day itself, so
// this table must stay without it: 1 March is 59 + 1 = 60.
constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr long long kFourCenturies = 146097;  // days of any 400 consecutive years
// Bounds the loops of qqxlab and jqqnlb, which walk one month per pass and would otherwise run as
// long as a huge count or span asks.
constexpr int kMaxMonths = 1000000;
constexpr char kNoBaseDate[] = "No base date is defined with basdat";

// 1..12 for any month number (0 is December of the year before, as a
// stepping loop would reach it).
int month_index(int month) { return ((month - 1) % 12 + 12) % 12; }

// Rounds down where the plain division rounds towards zero. The leap day counts of years before
// year 1 need this: floor_div(-1, 4) is -1, while -1 / 4 is 0.
long long floor_div(long long a, long long b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// Days from a fixed day before year 1 to the date; differences of two of
// them are day numbers. A day beyond the month's end runs into the next
// month (31 April is 1 May).
long long absolute_day(int day, int month, int year)
{
    // Whole years before the date's year, in 64 bits so that 365 * y cannot overflow for any int
    // year.
    const long long y = static_cast<long long>(year) - 1;
    // Counts from 0, as the tables do: March is 2, and both month 12 and month 0 give 11. The year
    // is not moved along with a wrapped month.
    const int m = month_index(month);
    // One extra day for each leap year passed. For a date in 2000, y is 1999 and the leap days are
    // 499 - 19 + 4 = 484.
    long long days = 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400);
    days += kCumulative[m] + day;
    // The table knows no 29 February, so dates from March on in a leap year get one day more: 1
    // March 2000 is day 59 + 1 + 1 = 61.
    if (m + 1 > 2 && jqqyea(year) == 1) days += 1;
    return days;
}

int day_of_year(int day, int month, int year)
{
    // Day 0 of January is the day before the year starts, so 1 January gives 1 and 31 December
    // 2000 gives 366. calendar_date relies on this count from 1.
    return static_cast<int>(absolute_day(day, month, year) - absolute_day(0, 1, year));
}

int year_days(long long year) { return 365 + jqqyea(static_cast<int>(year)); }

void no_base_date(PlotState *s, Warning n)
{
    qqserr(s, kNoBaseDate);
    warnin(s, n);
}

// ---- Names ----------------------------------------------------------------------

// "!" is the accent escape of the label drawing: "!a" is drawn as one
// accented letter (an umlaut in German labels, an acute accent in Spanish
// ones).
const char *const kMonths[3][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Januar", "Februar", "M!arz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
     "Dezember"},
    {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre", "Octubre",
     "Noviembre", "Diciembre"},
};
// Indexed by the result of calendar_weekday minus 1, so Monday has to stay first.
const char *const kWeekdays[3][7] = {
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Sonnabend", "Sonntag"},
    {"Lunes", "Martes", "Mi!ercoles", "Jueves", "Viernes", "S!abado", "Domingo"},
};

// Row numbers of kMonths and kWeekdays. qqlbdt replaces any other value by kEnglish before it
// indexes them.
enum { kEnglish = 0, kGerman = 1, kSpanish = 2 };
// Forms of the day and month parts. A form without a case in qqlbdt, such as kFormNone, leaves its
// part empty; the year part has its own values 0 and 1.
enum { kFormName = 0, kFormShort = 1, kFormNone = 2, kFormFull = 3, kFormLong = 4, kFormTiny = 5 };

// The bytes of the first n drawn letters of name: an accent escape and its
// letter are one letter.
int letters(const char *name, int n)
{
    int k = 0;
    // Three letters of "M!arz" are the 4 bytes "M!ar". An escape mark at the very end counts as
    // one byte, so k does not step over the NUL.
    for (int i = 0; i < n && name[k] != '\0'; ++i) k += (name[k] == '!' && name[k + 1] != '\0') ? 2 : 1;
    return k;
}

// A name of a date part, cut or whole, upper-cased on request.
void name_part(const char *name, int keep, bool upper, char *out, int size)
{
    qqscpy(out, name, size - 1);
    // A negative keep leaves the name whole. The cut comes before the upper-casing and expects a
    // byte count from letters, so that no escape is split from its letter.
    if (keep >= 0 && keep < size) out[keep] = '\0';
    if (upper) upstr(out);
}

void number_part(int v, bool two_digits, char *out, int size)
{
    if (two_digits) qqicha(v, out, size, 2, 1);
    else qqicha(v, out, size, 0, 0);
}

} // namespace

// ---- Day numbers --------------------------------------------------------------------

int jqqyea(int year) { return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0; }

int jqqmon(int month, int year)
{
    const int m = month_index(month);
    // Index 1 is February: 28 + 1 in 2000, but 28 in 1900, which is divisible by 100 and not by
    // 400.
    return kLengths[m] + (m == 1 ? jqqyea(year) : 0);
}

int calendar_weekday(int day, int month, int year)
{
    const long long k = absolute_day(day, month, year) - absolute_day(5, 7, 1999);  // a Monday
    if (k >= 0) return static_cast<int>(k % 7) + 1;
    // Before the reference Monday the remainder is taken of the positive distance: one day before
    // gives r = 1 and 8 - 1 = 7, a Sunday, and seven days before gives r = 0, a Monday again.
    const int r = static_cast<int>((-k) % 7);
    return r == 0 ? 1 : 8 - r;
}

int calendar_day(PlotState *s, int day, int month, int year)
{
    if (s->axis_base_date_set != 1) {
        no_base_date(s, Warning::NoBaseDate);
        return 0;
    }
    const int32_t *b = s->axis_base_date;
    // The fixed starting day of absolute_day cancels out here: the base date gives 0, the day
    // after it 1, earlier dates negative numbers. Distant years exceed 32 bits, hence the 64-bit
    // difference.
    const long long k = absolute_day(day, month, year) - absolute_day(b[0], b[1], b[2]);
    return sat_int(static_cast<double>(k));
}

void calendar_date(PlotState *s, long long n, int *day, int *month, int *year)
{
    *day = *month = *year = 0;
    if (s->axis_base_date_set != 1) {
        no_base_date(s, Warning::NoBaseDateForDates);
        return;
    }
    // Counts from the start of the base year instead of the base date. With base 31 December 1999
    // and n = 1, a is 365 + 1 = 366; the year loop takes off 365 and leaves day 1 of 2000.
    long long a = n + s->axis_base_date_day_of_year;
    long long y = s->axis_base_date[2];
    // Whole blocks of 400 years first: they take the same number of days
    // wherever they start, and the year loop below then runs at most 400
    // times.
    if (a > kFourCenturies) {
        // The - 1 keeps a at 1 or more: an a of exactly two blocks gives k = 1 and leaves one full
        // block, not day 0.
        const long long k = (a - 1) / kFourCenturies;
        a -= k * kFourCenturies;
        y += 400 * k;
    } else if (a <= -kFourCenturies) {
        // Leaves a at 0 or just below, at most one block back; the second year loop brings it into
        // a year.
        const long long k = -a / kFourCenturies;
        a += k * kFourCenturies;
        y -= 400 * k;
    }
    while (a > year_days(y)) {
        a -= year_days(y);
        ++y;
    }
    // Day 0 is the last day of the year before. The year goes down first, because the days to add
    // are those of the earlier year.
    while (a <= 0) {
        --y;
        a += year_days(y);
    }
    int m = 1;
    // The strict comparison keeps the last day in its month: day 31 stays 31 January. Day 60 of a
    // common year loses 31 and 28 and becomes 1 March.
    while (m < 12 && jqqmon(m, static_cast<int>(y)) < a) {
        a -= jqqmon(m, static_cast<int>(y));
        ++m;
    }
    *day = static_cast<int>(a);
    *month = m;
    *year = static_cast<int>(y);
}

// ---- Date labels ------------------------------------------------------------------

void qqlbd2(const char *first, int len1, const char *second, int len2, const char *third, int len3, char sep,
            char *out, int size)
{
    if (size <= 0) return;
    // qqscat appends below, so out must start as an empty string; it also stays one when all three
    // parts are empty.
    out[0] = '\0';
    const char *parts[3] = {first, second, third};
    const int lens[3] = {len1, len2, len3};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == nullptr || lens[i] <= 0 || parts[i][0] == '\0') continue;
        // The separator goes in front of a part, and only once something has been written. "5", ""
        // and "1999" with '.' therefore give "5.1999", with no separator doubled or left at an
        // end.
        if (any && sep != '\0') {
            const char one[2] = {sep, '\0'};
            qqscat(out, one, size - 1);
        }
        char piece[81];
        // A part is cut to its own length first, and to the 80 characters piece can hold besides
        // the NUL.
        qqscpy(piece, parts[i], lens[i] < 80 ? lens[i] : 80);
        qqscat(out, piece, size - 1);
        any = true;
    }
}

// Builds day, month and year as separate texts by the forms set for the axis, then lets qqlbd2
// join them in the chosen order. A part left empty here vanishes together with its separator.
void qqlbdt(PlotState *s, int day, int month, int year, int axis, char *out, int size)
{
    // An axis number outside 1..3 uses the settings of X.
    const int i = axis >= 1 && axis <= 3 ? axis - 1 : 0;
    int lang = s->label_date_language[i];
    if (lang < kEnglish || lang > kSpanish) lang = kEnglish;
    const bool upper = s->label_date_upper[i] == 1;
    // Guards the name tables: the 0, 0, 0 that calendar_date returns without a base date must not
    // become an index. The number forms print such values as they are.
    const bool valid = month >= 1 && month <= 12;
    char d[40] = "", m[40] = "", y[40] = "";

    switch (s->label_day_form[i]) {
    case kFormLong:
    case kFormShort:
        number_part(day, s->label_day_form[i] == kFormLong, d, sizeof d);
        break;
    case kFormName:
    case kFormFull: {
        const int wd = valid && day >= 1 ? calendar_weekday(day, month, year) : 0;
        if (wd == 0) break;
        const char *n = kWeekdays[lang][wd - 1];
        int keep = -1;
        // Short weekdays have two letters in German and three otherwise. Letters are not bytes:
        // "Mi!ercoles" is cut to the 4 bytes "Mi!e".
        if (s->label_day_form[i] == kFormName) keep = lang == kGerman ? letters(n, 2) : letters(n, 3);
        // The German Saturday and Sunday would both be "So".
        name_part(lang == kGerman && wd == 6 && keep >= 0 ? "Sa" : n, keep, upper, d, sizeof d);
        break;
    }
    default:
        break;
    }

    switch (s->label_month_form[i]) {
    case kFormName:
    case kFormFull:
        if (valid) {
            const char *n = kMonths[lang][month - 1];
            name_part(n, s->label_month_form[i] == kFormName ? letters(n, 3) : -1, upper, m, sizeof m);
        }
        break;
    case kFormTiny:
        // German takes the English names because the initials of all twelve months agree; in
        // Spanish January differs. The initials are capitals already, so upper is not passed on.
        if (valid) name_part(kMonths[lang == kSpanish ? kSpanish : kEnglish][month - 1], 1, false, m, sizeof m);
        break;
    case kFormLong:
    case kFormShort:
        number_part(month, s->label_month_form[i] == kFormLong, m, sizeof m);
        break;
    default:
        break;
    }

    switch (s->label_year_form[i]) {
    case 0:
        number_part(year, false, y, sizeof y);
        break;
    case 1:
        // The second modulo keeps the two digits from going negative: 1999 gives 99, and so does
        // -1.
        number_part((year % 100 + 100) % 100, true, y, sizeof y);
        break;
    default:
        break;
    }

    const int ld = static_cast<int>(std::strlen(d)), lm = static_cast<int>(std::strlen(m));
    const int ly = static_cast<int>(std::strlen(y));
    const char sep = static_cast<char>(s->label_date_separator[i]);
    switch (s->label_date_order[i]) {
    case 1: qqlbd2(d, ld, y, ly, m, lm, sep, out, size); break;
    case 2: qqlbd2(m, lm, d, ld, y, ly, sep, out, size); break;
    case 3: qqlbd2(m, lm, y, ly, d, ld, sep, out, size); break;
    case 4: qqlbd2(y, ly, d, ld, m, lm, sep, out, size); break;
    case 5: qqlbd2(y, ly, m, lm, d, ld, sep, out, size); break;
    // Day, month, year is the order for every value other than 1 to 5.
    default: qqlbd2(d, ld, m, lm, y, ly, sep, out, size); break;
    }
}

namespace {

int months_per_step(int kind)
{
    static const int kMonthsPerStep[8] = {0, 1, 3, 6, 12, 2, 24, 48};
    // Returns 0 for an unknown kind, which qqxlab and jqqnlb take as "no month steps". Kind 6, two
    // years, gives 24.
    return kind >= 1 && kind <= 7 ? kMonthsPerStep[kind] : 0;
}

// The date of the day number a stands for (a little inside the day).
void step_start(PlotState *s, double a, int *day, int *month, int *year)
{
    // The 0.1 lifts a day number that rounding left just short of a whole one: 30.95 becomes 31,
    // and -30.95 becomes -31.
    const double t = a >= 0 ? std::trunc(a + 0.1) : std::trunc(a - 0.1);
    calendar_date(s, sat_int(t), day, month, year);
}

void next_month(int *month, int *year)
{
    if (++*month > 12) {
        *month = 1;
        ++*year;
    }
}

void previous_month(int *month, int *year)
{
    if (--*month < 1) {
        *month = 12;
        --*year;
    }
}

} // namespace

// Sums the real lengths of the months passed, so a first of the month leads to another one. With
// base date 1 January 1999, a = 0 and one step of kind 2 give 31 + 28 + 31 = 90, which is 1 April.
double qqxlab(PlotState *s, double a, double b, double *len, int count, int kind)
{
    double nominal = 30;
    if (kind == 4) nominal = 365;
    else if (kind == 6) nominal = 730;
    else if (kind == 7) nominal = 1461;
    if (len != nullptr) *len = nominal;
    const int m = months_per_step(kind);
    if (count <= 0 || m == 0) return a;
    int day, month, year;
    step_start(s, a, &day, &month, &year);
    // In 64 bits, since a large count times 48 months can exceed an int.
    const long long steps = static_cast<long long>(count) * m;
    double days = 0;
    for (long long k = 0; k < steps && k < kMaxMonths; ++k) {
        if (a <= b) {
            days += jqqmon(month, year);
            next_month(&month, &year);
        } else {
            // Backwards the month changes first, because the days to take off are those of the
            // month entered: from 1 March 1999 to 1 February it is 28.
            previous_month(&month, &year);
            days -= jqqmon(month, year);
        }
    }
    return a + days;
}

int jqqnlb(PlotState *s, double a, double b, int kind)
{
    const int m = months_per_step(kind);
    if (m == 0) return 0;
    int day, month, year;
    step_start(s, a, &day, &month, &year);
    // A backward span is mirrored about a, so the loop can always count forwards: a = 100 and b =
    // 40 give the target 160.
    const double target = b < a ? 2 * a - b : b;
    double sum = 0;
    int count = 0;
    while (count < kMaxMonths) {
        sum += jqqmon(month, year);
        // The month just added counts only if it fits completely. Written as a negation, the test
        // also ends the loop when a or b is NaN.
        if (!(a + sum <= target)) break;
        ++count;
        next_month(&month, &year);
    }
    // A started step is dropped: 14 months make 4 quarters.
    return count / m;
}

// ---- Public routines ---------------------------------------------------------------------

extern "C" {

VXL_API void basdat(int day, int month, int year)
{
    PlotState *s = jqqlev(0, 3, "basdat");
    // A refused date returns before anything is stored, so an earlier base date stays in force.
    if (s == nullptr || jqqdat(s, day, month, year) != 0) return;
    s->axis_base_date[0] = day;
    s->axis_base_date[1] = month;
    s->axis_base_date[2] = year;
    // Kept beside the date for calendar_date, which starts from it; the two must change together.
    s->axis_base_date_day_of_year = day_of_year(day, month, year);
    s->axis_base_date_set = 1;
}

VXL_API int incdat(int day, int month, int year)
{
    PlotState *s = jqqlev(0, 3, "incdat");
    // A refusal returns 0, which is also the day number of the base date itself.
    if (s == nullptr || jqqdat(s, day, month, year) != 0) return 0;
    return calendar_day(s, day, month, year);
}

VXL_API void trfdat(int n, int *day, int *month, int *year)
{
    PlotState *s = jqqlev(0, 3, "trfdat");
    if (s == nullptr) return;
    int d, m, y;
    // Goes through locals, so that each of the caller's pointers may be null and none is written
    // without a base date.
    calendar_date(s, n, &d, &m, &y);
    if (s->axis_base_date_set != 1) return; // message 111; the outputs stay as they are
    if (day != nullptr) *day = d;
    if (month != nullptr) *month = m;
    if (year != nullptr) *year = y;
}

VXL_API int nwkday(int day, int month, int year)
{
    PlotState *s = jqqlev(0, 3, "nwkday");
    // Needs no base date. The 0 of a refusal lies outside the weekdays 1..7.
    if (s == nullptr || jqqdat(s, day, month, year) != 0) return 0;
    return calendar_weekday(day, month, year);
}

} // extern "C"
