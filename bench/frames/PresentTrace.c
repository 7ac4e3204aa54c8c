/* A preload library for bench/frames.sh: logs every SDL_UpdateWindowSurfaceRects of a program (the
 * moment on the monotonic clock, the rectangles) to the file named by GW_PRESENT_TRACE, then passes the
 * call on to SDL. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef int (*UpdateRects)(SDL_Window*, const SDL_Rect*, int);

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static FILE* trace;
static UpdateRects next;

/* One line per present: nanoseconds, the number of rectangles, their total area, the bounding box's
 * area, then each rectangle as x,y,w,h (what the fair peer of bench/frames.sh presents in its turn). */
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    pthread_mutex_lock(&lock);
    if (next == NULL) {
        next = (UpdateRects)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
        const char* path = getenv("GW_PRESENT_TRACE");
        if (path != NULL) trace = fopen(path, "w");
    }
    if (trace != NULL) {
        long long area = 0;
        SDL_Rect box = {0, 0, 0, 0};
        for (int i = 0; i < count; ++i) {
            area += (long long)rects[i].w * rects[i].h;
            if (i == 0)
                box = rects[0];
            else
                SDL_UnionRect(&box, &rects[i], &box);
        }
        fprintf(trace, "%lld %d %lld %lld", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, count, area,
                (long long)box.w * box.h);
        for (int i = 0; i < count; ++i)
            fprintf(trace, " %d,%d,%d,%d", rects[i].x, rects[i].y, rects[i].w, rects[i].h);
        fputc('\n', trace);
        fflush(trace);
    }
    pthread_mutex_unlock(&lock);
    return next != NULL ? next(window, rects, count) : -1;
}
