/* Counts the frames a program shows, without changing it: loaded with
 * LD_PRELOAD, it stands in for glXSwapBuffers, counts the swaps of each
 * drawable (an on-screen GLX drawable is the X window id) and passes each call
 * on. On SIGUSR1 it writes "<drawable> <swaps>" lines to the file named by
 * SWAPCOUNT_FILE (rewritten whole). Used by bench/idle_cost.sh.
 *
 *   cc -shared -fPIC -O2 bench/swapcount.c -o swapcount.so -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

__attribute__((constructor)) static void install(void) {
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
}
