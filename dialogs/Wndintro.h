// The intro: three logo pieces slide in, part, and the middle piece fades in; any key or button ends it.
#pragma once

#include <cstdint>

#include "engine/Owindow.h"

class OClip;

namespace gw::dialogs {

// The intro's fade counter: 255 when the program starts, shared by all phases and only ever lowered
// (by 10 a tick), except for one reset to 255 when the middle piece appears.
int& IntroFadeCounter();

}  // namespace gw::dialogs

class OWndIntro : public OWindow {
public:
    static constexpr int kFrameRate = 25;
    static constexpr float kStep = 10;
    static constexpr int kFadeStep = 10;
    // The intro ends once the counter has gone below this during the middle piece's phase.
    static constexpr int kEndCounter = -500;

    explicit OWndIntro(OWindow* owner = nullptr);

    bool Create() override;
    bool Destroy() override;
    void Tick(std::uint32_t now) override;
    void KeyDown(int code, int x, int y) override;

    // The pieces; null once a piece has released itself (a frame with the release command).
    OClip* logo1 = nullptr;  // upper piece
    OClip* logo2 = nullptr;  // lower piece
    OClip* logo3 = nullptr;  // middle piece; in the scene from phase 2 on
    int phase = 0;           // 0 sliding in, 1 moving apart, 2 fading in the middle piece

protected:
    ~OWndIntro() override = default;

private:
    void SlideIn();
    void MoveApart();
    void FadeInMiddle();
    // Sets the close request and wakes the start-up loop so that it finds it.
    void Finish();
    // Lowers the shared counter; while it stays positive it becomes the transparency of `a` and `b`
    // (either may be null).
    static void Fade(OClip* a, OClip* b);
    // Nulls the links to logos that a release command among their frames has freed.
    void ForgetReleasedLogos();

    bool logo3Added_ = false;
    bool animating_ = false;  // from a successful Create until Destroy
};
