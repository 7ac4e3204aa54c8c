// Asynchronous wave-file playback on one SDL audio device, never cutting off a sound still playing.
#pragma once

#include <SDL.h>

#include <mutex>
#include <string>

namespace gw::sdl {

class WavePlayer {
public:
    WavePlayer() = default;
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;
    ~WavePlayer();

    // Starts playing the wave file and returns at once. Nothing happens (and false is returned) when a
    // sound is still playing, when the file is missing or unreadable, or when there is no audio device.
    // Safe to call from any thread.
    bool Play(const std::string& path);

    // True while queued sound has not yet been played out.
    bool IsPlaying();

    // Closes the device; the next Play opens it again (and tries again after a failed open).
    void Close();

    // How many times the device was asked for since the player was made (for tests).
    int OpenAttempts() const { return openAttempts_; }

private:
    // The device is asked for once; when that fails the player stays silent, saying so once on standard
    // error. Called with mutex_ held.
    bool OpenDevice();
    bool OpenDeviceOnce();

    std::mutex mutex_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    bool ownsAudioSubsystem_ = false;
    bool openFailed_ = false;
    int openAttempts_ = 0;
};

}  // namespace gw::sdl
