/* Times what a user waits for on an X display: from a program's start, or
 * from an input event sent through XTest, to the last change on screen.
 *
 * The screen is read a few rows at a time (XShm) across the picture: grabbing
 * the whole screen would itself delay the delivery of events by 10-20 ms.
 * A change is any difference in those rows. A timed command waits for the
 * first change however long it takes (up to kTimeoutMs), then for a quiet
 * period after the latest change; the time of the last change is the answer,
 * so a slow first paint counts in full and a busy animation or a picture
 * painted in several passes counts until its final paint.
 *
 * Usage (times in milliseconds, rows as y coordinates of the root window):
 *   poller ROWS QUIET start PROGRAM ARGS...
 *       starts the program, prints "<ms to last change> <pid> <resident KB>"
 *       and leaves the program running (the caller ends it);
 *   poller ROWS QUIET move X Y           pointer to (X, Y), not timed
 *   poller ROWS QUIET wheel X Y UP|DOWN  one wheel step at (X, Y)
 *   poller ROWS QUIET click X Y          press and release of button 1
 *   poller ROWS QUIET tap X Y            the same, not timed (for a control
 *                                        whose answer the rows do not cross)
 *   poller ROWS QUIET drag X Y DX DY     press at (X, Y) (not timed), motion
 *                                        by (DX, DY) (timed), release (not timed)
 *   poller ROWS QUIET steps X Y DX DY N  press at (X, Y) (not timed), then N
 *                                        motions, each timed, to (X+DX, Y+DY)
 *                                        and back in turn, release (not timed)
 *   poller ROWS QUIET wait               the time to the next quiet period
 * ROWS is a comma-separated list such as "300,450,600". Each timed command
 * prints the milliseconds from the event to the last change, or -1 when
 * nothing changed within kTimeoutMs (a missed sample, which the caller
 * counts). The untimed steps (after a move, a press, a release) only wait for
 * the screen to be quiet for QUIET ms.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

enum { kMaxRows = 16, kTimeoutMs = 30000, kPollMicros = 500 };

static Display* display;
static Window root;
static int rowCount;
static int rows[kMaxRows];
static XImage* images[kMaxRows];
static XShmSegmentInfo segments[kMaxRows];

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void Fail(const char* what) {
    fprintf(stderr, "poller: %s\n", what);
    exit(2);
}

static void OpenRows(const char* list) {
    char* copy = strdup(list);
    for (char* piece = strtok(copy, ","); piece != NULL && rowCount < kMaxRows; piece = strtok(NULL, ",")) {
        rows[rowCount++] = atoi(piece);
    }
    free(copy);
    if (rowCount == 0) Fail("no rows");
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    for (int i = 0; i < rowCount; ++i) {
        images[i] = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    NULL, &segments[i], width, 1);
        if (images[i] == NULL) Fail("XShmCreateImage");
        segments[i].shmid = shmget(IPC_PRIVATE, images[i]->bytes_per_line, IPC_CREAT | 0600);
        if (segments[i].shmid < 0) Fail("shmget");
        segments[i].shmaddr = images[i]->data = shmat(segments[i].shmid, NULL, 0);
        segments[i].readOnly = False;
        if (!XShmAttach(display, &segments[i])) Fail("XShmAttach");
        shmctl(segments[i].shmid, IPC_RMID, NULL);
    }
    XSync(display, False);
}

/* One hash over every row. */
static uint64_t ReadRows(void) {
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < rowCount; ++i) {
        XShmGetImage(display, root, images[i], 0, rows[i], AllPlanes);
        const unsigned char* p = (const unsigned char*)images[i]->data;
        for (int b = 0; b < images[i]->bytes_per_line; ++b) hash = (hash ^ p[b]) * 1099511628211ull;
    }
    return hash;
}

/* Polls until the screen has been quiet for `quiet` ms after the latest
 * change; answers the time of the last change after `start`, or -1 when
 * nothing changed. With `untilFirstChange`, the quiet period only starts at
 * the first change: until then it waits up to kTimeoutMs from `start`, so a
 * first paint later than the quiet period is still timed. */
static double LastChange(double start, uint64_t before, double quiet, int untilFirstChange) {
    double last = -1.0;
    double since = start;
    uint64_t seen = before;
    for (;;) {
        const uint64_t now = ReadRows();
        const double t = NowMs();
        if (now != seen) {
            seen = now;
            last = t - start;
            since = t;
        }
        const int waitingForFirst = untilFirstChange && last < 0;
        if ((!waitingForFirst && t - since >= quiet) || t - start >= kTimeoutMs) break;
        usleep(kPollMicros);
    }
    return last;
}

/* The time from `start` to the last change of the reaction to an event. */
static double Timed(double start, uint64_t before, double quiet) { return LastChange(start, before, quiet, 1); }

/* Waits until the screen is quiet (an untimed step). */
static double Settle(double quiet) { return LastChange(NowMs(), ReadRows(), quiet, 0); }

static void Move(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

static void Button(int button, Bool press) {
    XTestFakeButtonEvent(display, button, press, CurrentTime);
    XSync(display, False);
}

static long ResidentKb(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (f == NULL) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f) != NULL) {
        if (strncmp(line, "VmRSS:", 6) == 0) kb = atol(line + 6);
    }
    fclose(f);
    return kb;
}

int main(int argc, char** argv) {
    if (argc < 4) Fail("usage: poller ROWS QUIET COMMAND ...");
    display = XOpenDisplay(NULL);
    if (display == NULL) Fail("no display");
    int ignored;
    if (!XShmQueryExtension(display) || !XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored)) {
        Fail("XShm and XTest are needed");
    }
    root = DefaultRootWindow(display);
    OpenRows(argv[1]);
    const double quiet = atof(argv[2]);
    const char* command = argv[3];
    const int n = argc - 4;
    char** a = argv + 4;

    if (strcmp(command, "start") == 0 && n >= 1) {
        const uint64_t before = ReadRows();
        const double start = NowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            /* The caller reads this program's output; the started one writes elsewhere. */
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
            execvp(a[0], a);
            _exit(127);
        }
        const double ms = Timed(start, before, quiet);
        printf("%.1f %d %ld\n", ms, (int)pid, ResidentKb(pid));
        return 0;
    }
    if (strcmp(command, "move") == 0 && n == 2) {
        Move(atoi(a[0]), atoi(a[1]));
        return 0;
    }
    if (strcmp(command, "wait") == 0) {
        printf("%.1f\n", Settle(quiet));
        return 0;
    }
    if (strcmp(command, "wheel") == 0 && n == 3) {
        Move(atoi(a[0]), atoi(a[1]));
        Settle(quiet);
        const int button = strcmp(a[2], "UP") == 0 ? 4 : 5;
        const uint64_t before = ReadRows();
        const double start = NowMs();
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        printf("%.1f\n", Timed(start, before, quiet));
        return 0;
    }
    if (strcmp(command, "click") == 0 && n == 2) {
        Move(atoi(a[0]), atoi(a[1]));
        Settle(quiet);
        const uint64_t before = ReadRows();
        const double start = NowMs();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        printf("%.1f\n", Timed(start, before, quiet));
        return 0;
    }
    if (strcmp(command, "tap") == 0 && n == 2) {
        Move(atoi(a[0]), atoi(a[1]));
        Settle(quiet);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        Settle(quiet);
        return 0;
    }
    if (strcmp(command, "drag") == 0 && n == 4) {
        const int x = atoi(a[0]);
        const int y = atoi(a[1]);
        Move(x, y);
        Button(1, True);
        Settle(quiet);
        const uint64_t before = ReadRows();
        const double start = NowMs();
        XTestFakeMotionEvent(display, DefaultScreen(display), x + atoi(a[2]), y + atoi(a[3]), CurrentTime);
        XFlush(display);
        const double ms = Timed(start, before, quiet);
        Button(1, False);
        Settle(quiet);
        printf("%.1f\n", ms);
        return 0;
    }
    if (strcmp(command, "steps") == 0 && n == 5) {
        const int x = atoi(a[0]);
        const int y = atoi(a[1]);
        const int count = atoi(a[4]);
        Move(x, y);
        Button(1, True);
        Settle(quiet);
        for (int i = 0; i < count; ++i) {
            const int away = i % 2 == 0;
            const uint64_t before = ReadRows();
            const double start = NowMs();
            XTestFakeMotionEvent(display, DefaultScreen(display), x + (away ? atoi(a[2]) : 0),
                                 y + (away ? atoi(a[3]) : 0), CurrentTime);
            XFlush(display);
            printf("%.1f\n", Timed(start, before, quiet));
        }
        Button(1, False);
        Settle(quiet);
        return 0;
    }
    Fail("unknown command or wrong arguments");
    return 2;
}
