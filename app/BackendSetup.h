// Settings that the chosen windowing backend takes before the program makes its first window.
#pragma once

// Called once by the entry point, before anything else; CMake picks the implementation for the backend.
void PrepareBackend();
