// The page-side entries of library.js, as C++ sees them.
#pragma once

#include <cstdint>

extern "C" {
void gw_js_font_metrics(const char* family, int bold, int italic, double* out);
double gw_js_text_width(const char* family, double px, int bold, int italic, const char* utf8);
void gw_js_text_coverage(const char* family, double px, int bold, int italic, const char* utf8, int w, int h,
                         int baseline, int sx, int sy, int sw, int sh, std::uint8_t* out);
void gw_js_window_create(int id, int x, int y, int outerW, int outerH, int inset, int clientW, int clientH,
                         std::uint32_t background, int framed);
void gw_js_window_update(int id, int x, int y, int shown, int zIndex, int enabled);
void gw_js_window_destroy(int id);
void gw_js_window_minimised(int id, int minimised, const char* caption);
// The picture is the whole client area, fullW * 4 bytes a row with no gaps. Each of the `count`
// regions is four integers, x, y, width and height, in that picture's pixels.
void gw_js_present_regions(int id, const std::uint8_t* rgba, int fullW, int fullH, const std::int32_t* rects,
                           int count);
void gw_js_play_wave(const char* path);
int gw_js_shell_open(const char* target);
// HttpPost passes a pointer into a string that dies when it returns, so the body must be consumed
// or copied before then. `arg` is a heap object that `done` deletes, so `done` has to run exactly
// once.
void gw_js_http_post(const char* address, const char* type, const std::uint8_t* body, int size, int timeoutMs,
                     void (*done)(void*, int, const char*, int), void* arg);
void gw_js_message_box(const char* text, const char* caption, void (*done)(void*), void* arg);
void gw_js_share_text(const char* text, const char* caption);
void gw_js_storage_open(const char* dir, void (*done)(void*, int), void* arg);
void gw_js_storage_sync(void (*done)(void*, int), void* arg);
// One call means one run of `fn`: a frame chain arms the next timer itself and frees its `arg`
// when it stops.
void gw_js_set_timeout(void (*fn)(void*), void* arg, unsigned ms);
void gw_js_at_time(void (*fn)(void*), void* arg, double at);
void gw_js_input_start();
void gw_js_on_page_hidden(void (*fn)(void*), void* arg);
void gw_js_program_ended(void (*playAgain)(void*), void* arg);
void gw_js_capture(int id);
}
