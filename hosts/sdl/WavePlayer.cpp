// Loads a wave file, converts it to the device format and queues it when the device is idle.
#include "WavePlayer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "fileread/FileRead.h"

namespace gw::sdl {

WavePlayer::~WavePlayer() { Close(); }

bool WavePlayer::OpenDevice() {
    if (device_ != 0) return true;
    // One try only: every failed open costs the audio system's own complaints (eight lines from ALSA
    // without a sound card), and a device that is not there now does not appear on the next hover.
    if (openFailed_) return false;
    ++openAttempts_;
    if (!OpenDeviceOnce()) {
        openFailed_ = true;
        std::fprintf(stderr, "gatewarden: no sound (%s); the game stays silent\n", SDL_GetError());
        return false;
    }
    return true;
}

bool WavePlayer::OpenDeviceOnce() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        ownsAudioSubsystem_ = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    // No allowed changes: SDL converts internally, so every queued buffer is in exactly this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec_, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool WavePlayer::IsPlaying() {
    std::lock_guard lock(mutex_);
    return device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0;
}

bool WavePlayer::Play(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0) return false;
    SDL_AudioSpec fileSpec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // Load before touching the device, so a missing file costs no device and plays nothing. The file is
    // read by the careful reader: a FIFO or device in its place would otherwise block this thread.
    std::vector<std::uint8_t> bytes;
    if (!fileread::ReadRegularFile(path, fileread::kMaxDataFileSize, bytes) || bytes.size() > INT32_MAX)
        return false;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr || SDL_LoadWAV_RW(source, 1, &fileSpec, &data, &length) == nullptr) return false;
    bool queued = false;
    if (OpenDevice()) {
        SDL_AudioStream* stream = SDL_NewAudioStream(fileSpec.format, fileSpec.channels, fileSpec.freq,
                                                     spec_.format, spec_.channels, spec_.freq);
        if (stream != nullptr) {
            if (SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 &&
                SDL_AudioStreamFlush(stream) == 0) {
                std::vector<Uint8> converted(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
                const int got =
                    SDL_AudioStreamGet(stream, converted.data(), static_cast<int>(converted.size()));
                queued = got > 0 && SDL_QueueAudio(device_, converted.data(), static_cast<Uint32>(got)) == 0;
            }
            SDL_FreeAudioStream(stream);
        }
    }
    SDL_FreeWAV(data);
    return queued;
}

void WavePlayer::Close() {
    std::lock_guard lock(mutex_);
    openFailed_ = false;
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (ownsAudioSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSubsystem_ = false;
    }
}

}  // namespace gw::sdl
