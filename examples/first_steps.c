/* first_steps.c - the smallest Vexlar program: ask the library where it
 * stands. Every plot starts at level 0 and the library reports it. */
#include <stdio.h>
#include <vexlar.h>

int main(void)
{
    printf("Vexlar patch level %d, plot level %d\n", getplv(), getlev());
    return 0;
}
