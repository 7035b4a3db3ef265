/* Counts the frames a program shows, without changing it: loaded with
 * LD_PRELOAD, it stands in for glXSwapBuffers, counts the swaps of each
 * drawable (an on-screen GLX drawable is the X window id) and passes each call
 * on. On SIGUSR1 it writes "<drawable> <swaps>" lines to the file named by
 * SWAPCOUNT_FILE (rewritten whole). Used by bench/idle_cost.sh.
 *
 * Time to the first drawn frame (bench/first_frame.sh): with SWAPCOUNT_FIRST
 * naming a file, once the first swap of any window has been passed on it
 * writes one line there,
 *   <seconds from process start> <seconds from this library's set-up>
 *   <peak resident kB (VmHWM)> <resident kB (VmRSS)> <heap in use, bytes>
 * the process start read from /proc/self/stat (clock ticks since boot, 10 ms
 * steps here) against CLOCK_BOOTTIME, the set-up (before the program's main)
 * against CLOCK_MONOTONIC. With SWAPCOUNT_FIRST_EXIT=1 the process then ends
 * at once (_exit(0)), so that nothing after the first frame adds to its peak.
 *
 *   cc -shared -fPIC -O2 bench/swapcount.c -o swapcount.so -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;

#define MAX_DRAWABLES 16

static GLXDrawable drawables[MAX_DRAWABLES];
static volatile unsigned long swaps[MAX_DRAWABLES];
static volatile int used = 0;

/* Decimal text of v at the end of buf (size n); returns its start. */
static char* decimal(unsigned long v, char* buf, int n) {
  char* p = buf + n;
  do {
    *--p = (char)('0' + v % 10);
    v /= 10;
  } while (v != 0 && p > buf);
  return p;
}

static void dump(int sig) {
  (void)sig;
  const char* path = getenv("SWAPCOUNT_FILE");
  if (path == NULL) return;
  char tmp[4096];
  size_t len = strlen(path);
  if (len + 5 > sizeof tmp) return;
  memcpy(tmp, path, len);
  memcpy(tmp + len, ".tmp", 5);
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  for (int i = 0; i < used; ++i) {
    char line[64], num[24];
    int k = 0;
    char* s = decimal(drawables[i], num, sizeof num);
    while (s < num + sizeof num) line[k++] = *s++;
    line[k++] = ' ';
    s = decimal(swaps[i], num, sizeof num);
    while (s < num + sizeof num) line[k++] = *s++;
    line[k++] = '\n';
    if (write(fd, line, (size_t)k) != k) break;
  }
  close(fd);
  rename(tmp, path);
}

static double setUp = 0.0; /* CLOCK_MONOTONIC at this library's set-up, s */
static int firstWritten = 0;

static double clockSeconds(clockid_t id) {
  struct timespec t;
  clock_gettime(id, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* Seconds since this process started (its start time in /proc/self/stat,
 * field 22, clock ticks after boot), or -1. */
static double sinceProcessStart(void) {
  FILE* f = fopen("/proc/self/stat", "r");
  if (f == NULL) return -1.0;
  char text[1024];
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = '\0';
  const char* p = strrchr(text, ')'); /* the command name may hold spaces */
  if (p == NULL) return -1.0;
  unsigned long long start = 0;
  /* After ") ": state, then fields 4 ... 21, then the start time (22). */
  if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
             &start) != 1)
    return -1.0;
  return clockSeconds(CLOCK_BOOTTIME) - (double)start / (double)sysconf(_SC_CLK_TCK);
}

/* "VmHWM" or "VmRSS" of /proc/self/status, kB, or -1. */
static long statusKB(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == NULL) return -1;
  char line[256];
  long kb = -1;
  size_t k = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, k) == 0 && line[k] == ':') {
      kb = atol(line + k + 1);
      break;
    }
  fclose(f);
  return kb;
}

static void firstFrame(void) {
  const char* path = getenv("SWAPCOUNT_FIRST");
  if (path == NULL || firstWritten) return;
  firstWritten = 1;
  const double fromSetUp = clockSeconds(CLOCK_MONOTONIC) - setUp;
  const double fromStart = sinceProcessStart();
  const struct mallinfo2 mi = mallinfo2();
  FILE* f = fopen(path, "w");
  if (f != NULL) {
    fprintf(f, "%.6f %.6f %ld %ld %zu\n", fromStart, fromSetUp, statusKB("VmHWM"), statusKB("VmRSS"),
            mi.uordblks + mi.hblkhd);
    fclose(f);
  }
  const char* quit = getenv("SWAPCOUNT_FIRST_EXIT");
  if (quit != NULL && strcmp(quit, "1") == 0) _exit(0);
}

__attribute__((constructor)) static void install(void) {
  setUp = clockSeconds(CLOCK_MONOTONIC);
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = dump;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, NULL);
}

void glXSwapBuffers(Display* dpy, GLXDrawable drawable) {
  static void (*next)(Display*, GLXDrawable) = NULL;
  if (next == NULL) next = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
  int i = 0;
  while (i < used && drawables[i] != drawable) ++i;
  if (i == used && used < MAX_DRAWABLES) {
    drawables[i] = drawable;
    swaps[i] = 0;
    used = used + 1;
  }
  if (i < used) swaps[i] = swaps[i] + 1;
  if (next != NULL) next(dpy, drawable);
  firstFrame();
}
