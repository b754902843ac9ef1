/* logo.c - the Vexlar mark.
 *
 * The vector logo in the four corners of the page, one of them without
 * its background, the six logo images of zqtlogo in the middle (the mark
 * alone and with the word under it) and a vector logo turned by 15 degrees
 * with outlined letters. Written to PDF, where the images' boxes are three
 * times their size in pixels. */
#include <vexlar.h>

int main(void)
{
    /* The images: size, keyword and upper-left corner. */
    static const struct {
        int size;
        const char *keyword;
        int x, y;
    } images[] = {
        {100, "NOTE", 400, 100}, {125, "TEXT", 800, 100},  {150, "NOTE", 1272, 100},
        {175, "TEXT", 1819, 100}, {200, "NOTE", 400, 600}, {300, "TEXT", 1100, 600},
    };
    int i;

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

    for (i = 0; i < 6; i++)
        zqtlogo(images[i].x, images[i].y, images[i].size, images[i].keyword);

    kmvclr(180, 60);
    kmvsiz(500);
    kmvang(15.0);
    nofill();
    kmvpos(2100, 1300);
    qzmopl(1);
    vxlfin();
    return 0;
}
