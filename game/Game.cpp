// The game window: loads the sprites, builds the frame, labels and buttons, runs the rules on real clips.
#include "game/Game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "controls/Ocontrol.h"
#include "engine/FrameThread.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"
#include "gw/Settings.h"

namespace platform = gw::platform;

namespace gw::game {

// A body of the game rules that is a clip of the game window's scene. The clip carries the sprite;
// the body adds the tag the rules keep with it (an atom's colour, a hole's slide offset).
class ClipBody final : public rules::Body {
public:
    explicit ClipBody(OClip* clip) : clip_(clip) {}

    OClip* Clip() const { return clip_; }

    float X() const override { return clip_->absX; }
    float Y() const override { return clip_->absY; }
    float Width() const override { return clip_->w; }
    float Height() const override { return clip_->h; }
    void SetPosition(float x, float y, float depth) override { clip_->SetPosition(x, y, depth); }
    float Vx() const override { return clip_->vx; }
    float Vy() const override { return clip_->vy; }
    void SetVelocity(float vx, float vy) override { clip_->SetVelocity(vx, vy, 0); }
    bool Visible() const override { return clip_->visible; }
    void SetVisible(bool visible) override { clip_->SetVisible(visible); }
    std::int32_t Tag() const override { return tag_; }
    void SetTag(std::int32_t tag) override { tag_ = tag; }
    void StopAnimation() override { clip_->Stop(0); }
    void PlayAnimation() override { clip_->Resume(); }
    // The clone's clip is kept, so that a release command among its frames cannot free it while the
    // rules hold the body; Destroy lets it go.
    rules::Body* Clone() const override {
        auto* clip = static_cast<OClip*>(clip_->Clone());
        clip->SetKeep(true);
        auto* copy = new ClipBody(clip);
        copy->tag_ = tag_;
        return copy;
    }
    void Destroy() override { Release(); }

    // Clones and prototypes keep their clips while the body lives; releasing one lets it go (a
    // prototype's with its last clone).
    void Release() {
        if (OGraph::IsAlive(clip_)) {
            clip_->SetKeep(false);
            OGraph::Destroy(clip_);
        }
        delete this;
    }

private:
    OClip* clip_;
    std::int32_t tag_ = 0;
};

// The rules add cloned bodies to the game window's scene through this.
class WindowScene final : public rules::BodyScene {
public:
    explicit WindowScene(OWindow& window) : window_(window) {}
    void Add(rules::Body& body) override { window_.AddObject(static_cast<ClipBody&>(body).Clip()); }

private:
    OWindow& window_;
};

}  // namespace gw::game

namespace {

using gw::game::ClipBody;

constexpr const char* kButtonSound = OControl::kDefaultSound;

// Loads a clip file into a new clip; null (the clip released) when it cannot be read.
OClip* LoadClip(const char* name) {
    auto* clip = new OClip;
    if (clip->LoadFile(name)) return clip;
    OGraph::Destroy(clip);
    return nullptr;
}

// Loads an atom, bar or hole sprite: null unless it has a frame and a size of at least one pixel that
// fits in the playfield (`fieldWidth` x `fieldHeight`); the rules cannot move anything else.
OClip* LoadPlayfieldClip(const char* name, float fieldWidth, float fieldHeight) {
    OClip* clip = LoadClip(name);
    if (!clip) return nullptr;
    const bool fits = clip->w >= 1 && clip->w <= fieldWidth && clip->h >= 1 && clip->h <= fieldHeight;
    if (clip->frameCount > 0 && fits) return clip;
    OGraph::Destroy(clip);
    return nullptr;
}

OButton* MakeGameButton(const char* clipName) {
    auto* button = new OButton;
    button->MakeButtonFromStrip("", clipName, 0, 1, 2, false, OButton::kDefaultClip);
    button->SetSounds(kButtonSound, kButtonSound);
    return button;
}

std::string Formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

OGameWindow::OGameWindow(gw::storage::ProgressStore& store, gw::storage::SaveTracker saves, OWindow* owner)
    : OWindow(owner), store_(store), saves_(std::move(saves)) {}

OGameWindow::~OGameWindow() = default;

std::string OGameWindow::CatalogueAddress() {
    return std::string(gw::settings::kSiteUrl) + "/cgi-bin/screen.pl/games.shtml?r=gw&c=b";
}

bool OGameWindow::LoadPrototypes() {
    // Atoms first: the playfield takes the atom size from colour 1.
    char name[32];
    int next = 0;
    const auto field = gw::rules::PlayfieldRect::ForClientWidth(width);
    const float fieldWidth = field.right - field.left, fieldHeight = field.bottom - field.top;
    for (int k = 1; k <= 4; ++k) {
        std::snprintf(name, sizeof name, "SKINS\\%d.clp", k);
        OClip* clip = LoadPlayfieldClip(name, fieldWidth, fieldHeight);
        if (!clip) return false;
        clip->SetKeep(true);
        prototypes_[next++] = new ClipBody(clip);
    }
    AddFrameBars();
    static constexpr const char* kVariantNames[4] = {"SKINS\\h%d.clp", "SKINS\\v%d.clp", "SKINS\\hHole%d.clp",
                                                     "SKINS\\vHole%d.clp"};
    for (int k = 1; k <= 3; ++k) {
        for (const char* pattern : kVariantNames) {
            std::snprintf(name, sizeof name, pattern, k);
            OClip* clip = LoadPlayfieldClip(name, fieldWidth, fieldHeight);
            if (!clip) return false;
            clip->SetKeep(true);
            prototypes_[next++] = new ClipBody(clip);
        }
    }
    return true;
}

void OGameWindow::AddFrameBars() {
    // The frame is decoration only: a missing bar sprite leaves that pair of bars out.
    if (OClip* top = LoadClip("SKINS\\hBar.clp")) {
        OGraph* bottom = top->Clone();
        top->SetPosition(0, 0, 0);
        bottom->SetPosition(0, kBottomBarY, 0);
        AddObject(top);
        AddObject(bottom);
    }
    if (OClip* left = LoadClip("SKINS\\vBar.clp")) {
        OGraph* right = left->Clone();
        left->SetPosition(kLeftBarX, kSideBarY, 0);
        right->SetPosition(kRightBarX, kSideBarY, 0);
        AddObject(left);
        AddObject(right);
    }
}

void OGameWindow::AddLabels() {
    timeLabel = new OText;
    std::snprintf(timeLabel->style.faceName, sizeof timeLabel->style.faceName, "%s", kLabelFace);
    timeLabel->style.height = kLabelHeight;
    timeLabel->style.colour = kLabelColour;
    timeLabel->SetPosition(width - 100, height - 80, 0);
    timeLabel->SetText("0");
    AddObject(timeLabel);

    auto* timeCaption = new OText;
    timeCaption->style = timeLabel->style;
    timeCaption->SetText("Time:");
    timeCaption->SetPosition(timeLabel->absX - 80, timeLabel->absY, 0);
    AddObject(timeCaption);

    // The level label goes under "Time:" by its own measured height, known once it is in the window.
    levelLabel = new OText;
    levelLabel->style = timeLabel->style;
    levelLabel->SetText("Level 1");
    AddObject(levelLabel);
    levelLabel->SetPosition(timeCaption->absX, timeCaption->absY + levelLabel->h, 0);
}

void OGameWindow::AddButtons() {
    helpButton = MakeGameButton("CLP\\bthelp.clp");
    minimiseButton = MakeGameButton("CLP\\btdown.clp");
    closeButton = MakeGameButton("CLP\\btclose.clp");
    closeButton->SetPosition(width - closeButton->w - 2, 0, 0);
    minimiseButton->SetPosition(closeButton->absX - minimiseButton->w - 2, 0, 0);
    helpButton->SetPosition(minimiseButton->absX - helpButton->w - 2, 0, 0);
    AddObject(helpButton);
    AddObject(minimiseButton);
    AddObject(closeButton);

    newButton = MakeGameButton("CLP\\btNew.clp");
    levelsButton = MakeGameButton("CLP\\btLevels.clp");
    moreButton = MakeGameButton("CLP\\btMore.clp");
    exitButton = MakeGameButton("CLP\\btExit.clp");
    float x = 5;
    const float y = height - newButton->h - 10;
    for (OButton* button : {newButton, levelsButton, moreButton, exitButton}) {
        button->SetPosition(x, y, 0);
        x += button->w + 5;
    }
    for (OButton* button : {newButton, levelsButton, moreButton, exitButton}) AddObject(button);
}

bool OGameWindow::Create() {
    gw::canvas::EngineLock engine;
    if (!LoadPrototypes()) {
        errorCode = 2;
        return false;
    }
    gw::rules::Prototypes bodies;
    for (int k = 0; k < 4; ++k) bodies.atoms[k] = prototypes_[k];
    for (int k = 0; k < 3; ++k) {
        bodies.horizontalBars[k] = prototypes_[4 + 4 * k];
        bodies.verticalBars[k] = prototypes_[5 + 4 * k];
        bodies.horizontalHoles[k] = prototypes_[6 + 4 * k];
        bodies.verticalHoles[k] = prototypes_[7 + 4 * k];
    }
    scene_ = std::make_unique<gw::game::WindowScene>(*this);
    game_ = std::make_unique<gw::rules::GameLogic>(*scene_, bodies, width);

    AddLabels();
    AddButtons();

    // Defaults first, so that a missing or damaged state file leaves them in place.
    game_->state.bestTimes = gw::rules::NoBestTimes();
    game_->store = &store_;
    game_->saves = saves_;
    game_->LoadProgress();

    CursorPosition(cursorX_, cursorY_);
    SetDragStrip(0, 0, static_cast<int>(width), kDragStripHeight);
    game_->random.Seed(gw::engine::EngineClock());
    game_->daily = daily.has_value();
    frameRate = kFrameRate;
    StartLevel();
    return OWindow::Create();
}

void OGameWindow::ReleasePrototypes() {
    for (ClipBody*& prototype : prototypes_) {
        if (prototype) prototype->Release();
        prototype = nullptr;
    }
}

bool OGameWindow::Destroy() {
    gw::canvas::EngineLock engine;
    // The bodies go before their prototypes, so that every prototype leaves with its last clone.
    game_.reset();
    scene_.reset();
    ReleasePrototypes();
    timeLabel = nullptr;
    levelLabel = nullptr;
    closeButton = minimiseButton = helpButton = nullptr;
    newButton = levelsButton = moreButton = exitButton = nullptr;
    return OWindow::Destroy();
}

void OGameWindow::StartLevel() {
    gw::canvas::EngineLock engine;
    if (!game_) return;
    if (daily) {
        // Every start of the challenge is the day's level from the day's generator state.
        game_->state.level = daily->level;
        game_->random.SetState(daily->randomState);
    }
    recorder_.StartLevel(*game_, static_cast<int>(height));
    if (OGraph::IsAlive(levelLabel)) levelLabel->SetText(Formatted("Level %d", game_->state.level).c_str());
    ShowClock();
    Redraw();
}

bool OGameWindow::SaveProgress() {
    gw::canvas::EngineLock engine;
    return game_ && game_->SaveProgress();
}

bool OGameWindow::LoadRun(const std::string& name, std::string& bytes) {
    gw::canvas::EngineLock engine;
    bytes.clear();
    return game_ && game_->store && game_->store->LoadRun(name, bytes);
}

void OGameWindow::SaveProgressAndClose() {
    gw::canvas::EngineLock engine;
    SaveProgress();
    if (game_) recorder_.End(*game_);
    // The start-up loop sees the request after this event and disposes of the game window.
    closeRequest = true;
}

void OGameWindow::QueryClose(bool& allow) {
    gw::canvas::EngineLock engine;
    // The system window stays until the start-up loop disposes of it, exactly as after Yes; a second
    // close before that saves nothing more.
    if (!closeRequest) SaveProgressAndClose();
    allow = false;
}

bool OGameWindow::ProgressUnreadable() const {
    return game_ && game_->loadResult == gw::storage::ProgressStore::LoadResult::kUnreadable;
}

void OGameWindow::ShowClock() {
    // The label is only rewritten when the shown second changes, so an idle clock costs no redraw.
    const int seconds = game_->ClockSeconds();
    if (seconds == shownSeconds_ || !OGraph::IsAlive(timeLabel)) return;
    shownSeconds_ = seconds;
    timeLabel->SetText(Formatted("%d", seconds).c_str());
}

void OGameWindow::Tick(std::uint32_t now) {
    gw::canvas::EngineLock engine;
    const bool played = game_ && !closeRequest;
    if (played) {
        // The cursor where the system has it now, also when no event has come since it moved (outside
        // the window, or between two motion events).
        CursorPosition(cursorX_, cursorY_);
        game_->Tick(now, cursorX_, cursorY_);
        ShowClock();
    }
    // The engine's tick moves the bodies when a frame is due; the run notes whether it did.
    const std::uint32_t lastFrame = lastFrameTime;
    OWindow::Tick(now);
    if (played) recorder_.Tick(*game_, now, cursorX_, cursorY_, lastFrameTime != lastFrame);
    if (played && daily) {
        const std::string won = recorder_.TakeWonRun();
        if (!won.empty()) ReportDaily(won);
    }
}

void OGameWindow::ReportDaily(const std::string& run) {
    std::string name;
    if (!game_->store || !game_->store->LoadRun(kNameFile, name) || name.empty()) name = "Anonymous";
    const char* own = std::getenv("GATEWARDEN_RESULTS_URL");
    const std::string results = own && *own ? own : gw::settings::kResultsUrl;
    // Sent off the UI and frame threads; the challenge's time is shown whatever the answer.
    platform::HttpPost(gw::rules::DailyAddress(results, *daily, name).c_str(), "application/octet-stream",
                       run, 5000, nullptr);
    dailyMessage_ = gw::rules::DailyShareText(*daily, game_->state.elapsed);
}

std::string OGameWindow::TakeDailyMessage() {
    gw::canvas::EngineLock engine;
    return std::move(dailyMessage_);
}

void OGameWindow::RememberName(const std::string& name) {
    gw::canvas::EngineLock engine;
    if (game_ && game_->store) game_->store->SaveRun(kNameFile, name, nullptr);
}

void OGameWindow::MouseMoved(int x, int y) {
    gw::canvas::EngineLock engine;
    cursorX_ = x;
    cursorY_ = y;
    OWindow::MouseMoved(x, y);
    if (!game_) return;
    if (game_->TakeNewLevelPending()) OpenNewLevelDialog();
    game_->MouseMoved(x, y);
    recorder_.Move(x, y);
}

void OGameWindow::KeyDown(int code, int x, int y) {
    gw::canvas::EngineLock engine;
    cursorX_ = x;
    cursorY_ = y;
    // The input that opens the pending new-level dialog is used up by it: it reaches no control (a
    // button pressed here would never see its release) and opens no second dialog. F12 still minimises,
    // the dialog with the game.
    if (game_ && game_->TakeNewLevelPending()) {
        OpenNewLevelDialog();
        if (disabled) {
            if (code == 0x7B) Minimise();
            return;
        }
    }
    switch (code) {
        case 0x70:  // F1
            OpenHelp();
            break;
        case 0x71:  // F2
            OpenLevels();
            break;
        case 0x7B:  // F12
            Minimise();
            break;
        default:
            break;
    }
    OWindow::KeyDown(code, x, y);
}

void OGameWindow::Command(gw::engine::WindowControl* source, std::uint16_t event) {
    if (event != OControl::kEventCommand || !source) return;
    if (source == helpButton) {
        OpenHelp();
    } else if (source == minimiseButton) {
        Minimise();
    } else if (source == closeButton || source == exitButton) {
        OpenQuitDialog();
    } else if (source == newButton) {
        StartLevel();
    } else if (source == levelsButton) {
        OpenLevels();
    } else if (source == moreButton) {
        OpenCatalogue();
    }
}

void OGameWindow::OpenQuitDialog() {
    if (dialogs) dialogs->OpenQuit(*this);
}

void OGameWindow::OpenNewLevelDialog() {
    if (dialogs) dialogs->OpenNewLevel(*this);
}

void OGameWindow::OpenHelp() {
    if (dialogs) dialogs->OpenHelp(*this);
}

void OGameWindow::OpenLevels() {
    if (dialogs) dialogs->OpenLevels(*this);
}

void OGameWindow::OpenCatalogue() {
    // A browser that cannot be started simply leaves the game as it is.
    platform::ShellOpen(CatalogueAddress().c_str(), true);
}

void OGameWindow::Minimise() { ShowRestored(false); }
