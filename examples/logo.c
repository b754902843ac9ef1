/* logo.c - the Vexlar mark.
 *
 * The vector logo in the four corners of the page, one of them without
 * its background, and a large one in the middle turned by 15 degrees with
 * outlined letters. Written to PDF. */
#include <vexlar.h>

int main(void)
{
    metafl("PDF");
    setfil("logo.pdf");
    filmod("DELETE");
    vxlini();
    errmod("PROT", "OFF");
    pagera();
    qzmopl(1);
    qzmopl(2);
    qzmopl(3);
    kmvclr(0, 250); /* no background, lettering in colour 250 */
    qzmopl(4);

    kmvclr(180, 60);
    kmvsiz(800);
    kmvang(15.0);
    nofill();
    kmvpos(1085, 650);
    qzmopl(1);
    vxlfin();
    return 0;
}
