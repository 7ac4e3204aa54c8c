// SDL settings of the program: window surfaces stay plain memory framebuffers.
#include <SDL.h>

#include "app/BackendSetup.h"

void PrepareBackend() {
    // The engine draws every pixel itself and presents only changed rectangles; letting SDL put the
    // window surface on a GPU texture instead would, without a GPU (software GL), cost a whole-window
    // upload and render per present: many times the CPU and memory of the game itself. A value set in
    // the environment still wins over this one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}
