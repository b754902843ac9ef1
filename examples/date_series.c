/* date_series.c - a time series over one year with date labels.
 *
 * A daily temperature for the year 2025. The X axis counts days from the
 * base date 1 January 2025 and shows them as dates: a tick on the first
 * day of every month and the month's name centred between the ticks. The
 * Y axis is scaled to the data automatically (setscl). Written to PDF. */
#include <math.h>
#include <vexlar.h>

int main(void)
{
    enum { N = 365 };
    double day[N], temp[N];
    for (int i = 0; i < N; ++i) {
        day[i] = i;
        temp[i] = 9.0 - 8.5 * cos(2.0 * M_PI * (i - 15) / 365.0) + 2.5 * sin(0.9 * i) * sin(0.13 * i);
    }

    metafl("PDF");
    setfil("date_series.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");

    basdat(1, 1, 2025);         /* day 0 is 1 January 2025                 */
    labels("DATE", "X");        /* day numbers shown as dates:             */
    labmod("STEP", "MONT", "X");/* a label on every first of month,        */
    labmod("DAY", "NONE", "X"); /* the month's name only,                  */
    labmod("YEAR", "NONE", "X");
    labpos("CENT", "X");        /* centred in its month                    */
    setscl(temp, N, "Y");       /* Y covers the data: graf replaces its    */
                                /* own Y scaling values                    */
    name("2025", "X");
    name("temperature [C]", "Y");
    titlin("Daily temperature 2025", 2);
    graf(0., 365., 0., 1., 0., 1., 0., 1.);
    title();

    color("RED");
    curve(day, temp, N);
    color("FORE");

    endgrf();
    vxlfin();
    return 0;
}
