/* Input scripts (VEXLAR_INPUT) of a large size, each run in a process of
 * its own on the headless back end:
 *   - typing: a dialog with a text field takes `widget 2 type "TEXT"` of
 *     40 kB, 160 kB and 1 MB, one keystroke a character. Goal: time linear
 *     in the text, 160 kB well under a second (at most 0.5 s);
 *   - a long title: `window "TITLE"` with a 20,000-character title and the
 *     steps after it (20,000 and 90,000 of them), read by the first message
 *     box. Goal: the memory it costs above an empty script at most 4 times
 *     the script's size.
 * Usage: bench_input_script (each run is the program again, as
 * bench_input_script typing|box with VEXLAR_INPUT set) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "vexlar.h"

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* The dialog of the typing: its field is widget 2, OK widget 3, which the
 * script clicks after the text. */
static int run_typing(void)
{
    const int m = wgini("VERT");
    const int field = wgtxt(m, "");
    const int ok = wgok(m);
    wgfin();
    return field == 2 && ok == 3 ? 0 : 1;
}

/* A message box reads the script; nothing else runs. */
static int run_box(void)
{
    msgbox("read");
    return 0;
}

/* Writes the script, runs the bench again as a fresh process that does
 * work with it (stderr silenced, no memory of this one), and gives that
 * process's seconds and peak memory (MiB). */
static int in_child(const char *path, char *script, size_t size, const char *work, double *seconds,
                    double *peak_mib)
{
    FILE *f = fopen(path, "wb");
    const int written = f != NULL && fwrite(script, 1, size, f) == size;
    if (f != NULL) fclose(f);
    free(script);
    if (!written) return -1;
    fflush(stdout);
    const double t0 = now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("VEXLAR_INPUT", path, 1);
        setenv("VEXLAR_WINDOWS", "headless", 1);
        if (freopen("/dev/null", "w", stderr) == NULL) _exit(3);
        execl("/proc/self/exe", "bench_input_script", work, (char *)NULL);
        _exit(4);
    }
    int status = 0;
    struct rusage use;
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return -1;
    *seconds = now() - t0;
    *peak_mib = (double)use.ru_maxrss / 1024.0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static char *typing_script(size_t bytes, size_t *size)
{
    char *s = (char *)malloc(bytes + 64);
    if (s == NULL) return NULL;
    size_t n = (size_t)sprintf(s, "widget 2 type \"");
    for (size_t i = 0; i < bytes; ++i) s[n++] = (char)('a' + i % 26);
    n += (size_t)sprintf(s + n, "\"\nwidget 3 click\n");
    *size = n;
    return s;
}

static char *title_script(size_t title, size_t steps, size_t *size)
{
    static const char step[] = "click left 100 200\n";
    char *s = (char *)malloc(title + 16 + steps * (sizeof step - 1));
    if (s == NULL) return NULL;
    size_t n = (size_t)sprintf(s, "window \"");
    memset(s + n, 't', title);
    n += title;
    n += (size_t)sprintf(s + n, "\"\n");
    for (size_t i = 0; i < steps; ++i, n += sizeof step - 1) memcpy(s + n, step, sizeof step - 1);
    *size = n;
    return s;
}

int main(int argc, char **argv)
{
    if (argc > 1) return strcmp(argv[1], "typing") == 0 ? run_typing() : run_box();
    char path[] = "/tmp/vexlar-bench-input-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    int failed = 0;
    double seconds = 0, peak = 0, base_seconds = 0, base = 0;
    if (in_child(path, calloc(1, 1), 0, "box", &base_seconds, &base) != 0) failed = 1;

    static const size_t typed[] = {40000, 160000, 1000000};
    double per_kb_160 = 0;
    for (size_t k = 0; k < sizeof typed / sizeof typed[0] && !failed; ++k) {
        size_t size = 0;
        char *script = typing_script(typed[k], &size);
        if (script == NULL || in_child(path, script, size, "typing", &seconds, &peak) != 0) failed = 2;
        const double per_kb = seconds / ((double)typed[k] / 1000.0);
        if (typed[k] == 160000) per_kb_160 = per_kb;
        char what[64];
        snprintf(what, sizeof what, "script: typing %zu kB", typed[k] / 1000);
        printf("%-36s %9.3f s  %8.1f MiB peak  %.2f ms a kB%s\n", what, seconds, peak, per_kb * 1e3,
               typed[k] == 160000 ? " (goal: at most 0.5 s)" : "");
    }
    if (per_kb_160 > 0) printf("%-36s %9.2f (goal: linear, about 1)\n", "script: typing 1 MB / 160 kB a kB",
                               seconds / ((double)typed[2] / 1000.0) / per_kb_160);

    static const size_t steps[] = {20000, 90000};
    for (size_t k = 0; k < sizeof steps / sizeof steps[0] && !failed; ++k) {
        size_t size = 0;
        char *script = title_script(20000, steps[k], &size);
        if (script == NULL || in_child(path, script, size, "box", &seconds, &peak) != 0) failed = 3;
        const double script_mib = (double)size / (1024.0 * 1024.0);
        char what[64];
        snprintf(what, sizeof what, "script: title and %zu steps", steps[k]);
        printf("%-36s %9.3f s  %8.1f MiB peak  %.1f MiB above none for %.2f MiB of script (goal: at most 4x)\n",
               what, seconds, peak, peak - base, script_mib);
    }
    unlink(path);
    if (failed) fprintf(stderr, "bench_input_script: run %d failed\n", failed);
    return failed;
}
