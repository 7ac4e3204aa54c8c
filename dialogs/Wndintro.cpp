// The intro's logo animation in three phases, ending by itself about three seconds after the last piece.
#include "dialogs/Wndintro.h"

#include "engine/FrameThread.h"
#include "graph/Oclip.h"

int& gw::dialogs::IntroFadeCounter() {
    static int counter = 255;
    return counter;
}

OWndIntro::OWndIntro(OWindow* owner) : OWindow(owner) {}

bool OWndIntro::Create() {
    gw::canvas::EngineLock engine;
    OClip** logos[3] = {&logo1, &logo2, &logo3};
    static constexpr const char* kNames[3] = {"CLP\\Logo1.clp", "CLP\\Logo2.clp", "CLP\\Logo3.clp"};
    for (int i = 0; i < 3; ++i) {
        *logos[i] = new OClip;
        if (!(*logos[i])->LoadFile(kNames[i])) {
            // The pieces already loaded are not in the scene yet: release them all here.
            for (int j = 0; j <= i; ++j) {
                OGraph::Destroy(*logos[j]);
                *logos[j] = nullptr;
            }
            errorCode = 2;
            return false;
        }
    }
    const float w = width, h = height;
    logo1->SetPosition(w, h * 0.5f - logo1->h, 0);
    logo2->SetPosition(-logo2->w, h * 0.5f, 0);
    AddObject(logo1);
    AddObject(logo2);
    ForgetReleasedLogos();
    SetDragStrip(0, 0, 0, 0);
    phase = 0;
    frameRate = kFrameRate;
    animating_ = true;
    return OWindow::Create();
}

void OWndIntro::ForgetReleasedLogos() {
    // A logo in the scene whose frame carries the release command is gone once that frame has been
    // shown; the animation goes on without it.
    for (OClip** logo : {&logo1, &logo2, &logo3})
        if (*logo && !OGraph::IsAlive(*logo)) *logo = nullptr;
}

bool OWndIntro::Destroy() {
    gw::canvas::EngineLock engine;
    if (!logo3Added_ && logo3 && OGraph::IsAlive(logo3)) OGraph::Destroy(logo3);
    logo1 = logo2 = logo3 = nullptr;
    animating_ = false;
    return OWindow::Destroy();
}

void OWndIntro::Fade(OClip* a, OClip* b) {
    int& counter = gw::dialogs::IntroFadeCounter();
    counter -= kFadeStep;
    if (counter <= 0) return;
    if (a) a->SetTransparency(static_cast<std::uint32_t>(counter));
    if (b) b->SetTransparency(static_cast<std::uint32_t>(counter));
}

void OWndIntro::SlideIn() {
    Fade(logo1, logo2);
    const float w = width;
    // A logo that released itself has arrived wherever it was.
    bool arrived1 = logo1 == nullptr, arrived2 = logo2 == nullptr;
    if (logo1 && logo1->absX - kStep + logo1->w / 2 <= w / 2) {
        logo1->SetPosition((w - logo1->w) / 2, logo1->absY, 0);
        arrived1 = true;
    } else if (logo1) {
        logo1->MoveBy(-kStep, 0, 0);
    }
    if (logo2 && logo2->absX + kStep + logo2->w / 2 >= w / 2) {
        logo2->SetPosition((w - logo2->w) / 2, logo2->absY, 0);
        arrived2 = true;
    } else if (logo2) {
        logo2->MoveBy(kStep, 0, 0);
    }
    if (arrived1 && arrived2) phase = 1;
}

void OWndIntro::MoveApart() {
    Fade(logo1, logo2);
    bool arrived1 = logo1 == nullptr, arrived2 = logo2 == nullptr;
    if (logo1 && logo1->absY - kStep >= 0) {
        logo1->MoveBy(0, -kStep, 0);
    } else {
        arrived1 = true;  // it stops less than one step below the top edge
    }
    if (!logo2 || logo2->absY + kStep + logo2->h > height) {
        arrived2 = true;
    } else {
        logo2->MoveBy(0, kStep, 0);
    }
    if (!(arrived1 && arrived2)) return;
    // The middle piece goes into the gap between the bottom of the upper piece and the top of the lower
    // (the window's edges where a piece is gone).
    const float gapTop = logo1 ? logo1->absY + logo1->h : 0;
    const float gapBottom = logo2 ? logo2->absY : height;
    logo3->SetPosition((width - logo3->w) / 2, (gapTop + gapBottom - logo3->h) / 2, 0);
    AddObject(logo3);
    logo3Added_ = true;
    ForgetReleasedLogos();
    if (logo3)
        logo3->SetTransparency(static_cast<std::uint32_t>(
            gw::dialogs::IntroFadeCounter() > 0 ? gw::dialogs::IntroFadeCounter() : 0));
    gw::dialogs::IntroFadeCounter() = 255;
    phase = 2;
}

void OWndIntro::FadeInMiddle() {
    if (gw::dialogs::IntroFadeCounter() < kEndCounter) Finish();
    Fade(logo3, nullptr);
}

void OWndIntro::Finish() {
    closeRequest = true;
    gw::platform::WakeEventLoop();
}

void OWndIntro::Tick(std::uint32_t now) {
    gw::canvas::EngineLock engine;
    // A phase that completes hands over to the next one within the same tick. Once the intro has
    // ended, the last phase keeps setting the request and waking the start-up loop until it is gone.
    if (animating_) {
        ForgetReleasedLogos();
        if (phase == 0) SlideIn();
        if (phase == 1) MoveApart();
        if (phase == 2) FadeInMiddle();
    }
    OWindow::Tick(now);
    // The frame steps may have run a release command.
    ForgetReleasedLogos();
}

void OWndIntro::KeyDown(int, int, int) { Finish(); }
