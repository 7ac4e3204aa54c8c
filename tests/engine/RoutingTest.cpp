// Input routing: capture and focus holders, hit testing in local coordinates, Tab order, drag strip.
#include <string>

#include "EngineTest.h"
#include "controls/Ocontrol.h"

namespace hl = gw::headless;
using enginetest::EngineTest;

namespace {

// A control that logs what the window routes to it. Moving over it takes the capture when `grabs`.
class Probe : public OControl {
public:
    Probe(std::string name, float x, float y, float w0, float h0, bool canFocus, std::string* log)
        : name_(std::move(name)), log_(log) {
        relX = absX = x;
        relY = absY = y;
        w = w0;
        h = h0;
        focusable = canFocus;
    }
    bool HitTest(int x, int y) override { return x >= 0 && x < w && y >= 0 && y < h; }
    void MouseMove(int x, int y) override {
        Log("move", x, y);
        if (grabs && window) Window()->SetCaptureControl(this);
        // As a button does: holds the pointer while it is inside and lets it go once it is outside.
        if (hovers && window) Window()->SetCaptureControl(HitTest(x, y) ? this : nullptr);
    }
    void InputDown(int code, int x, int y) override {
        Log("down" + std::to_string(code), x, y);
        if (code == 9 && window) Window()->FocusNext();
    }
    void InputUp(int code, int x, int y) override { Log("up" + std::to_string(code), x, y); }
    void CharInput(std::uint8_t ch) override { *log_ += name_ + " char " + std::to_string(ch) + ";"; }
    void CaptureChanged(gw::engine::WindowControl* holder) override {
        *log_ += name_ + " capture " + Name(holder) + ";";
    }
    void FocusChanged(gw::engine::WindowControl* holder) override {
        *log_ += name_ + " focus " + Name(holder) + ";";
    }
    void Tick(std::uint32_t) override {}
    void Draw(ORECT*) override {}
    bool grabs = false;
    bool hovers = false;

private:
    static std::string Name(gw::engine::WindowControl* c) {
        return c ? static_cast<Probe*>(c)->name_ : "none";
    }
    void Log(const std::string& what, int x, int y) {
        *log_ += name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y) + ";";
    }
    std::string name_;
    std::string* log_;
};

class Routing : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        window = MakeWindow(300, 200);
        a = Add("A", 10, 10, 50, 20, true);
        b = Add("B", 40, 10, 50, 20, false);  // overlaps A on x 40..59
        c = Add("C", 10, 100, 50, 20, true);
        log.clear();
    }
    Probe* Add(const char* name, float x, float y, float w, float h, bool focusable) {
        auto* p = new Probe(name, x, y, w, h, focusable, &log);
        window->AddObject(p);
        return p;
    }
    OWindow* window = nullptr;
    Probe *a = nullptr, *b = nullptr, *c = nullptr;
    std::string log;
};

TEST_F(Routing, MovesGoToEveryControlUnderThePointerUntilOneTakesTheCapture) {
    window->MouseMoved(45, 15);  // over A and B, local coordinates each
    EXPECT_EQ(log, "A move 35,5;B move 5,5;");
    log.clear();
    window->MouseMoved(200, 150);  // over nothing
    EXPECT_EQ(log, "");

    a->grabs = true;
    window->MouseMoved(45, 15);
    EXPECT_EQ(log, "A move 35,5;A capture A;");
    EXPECT_EQ(window->capture, a);
    EXPECT_EQ(gw::platform::MouseCaptureOwner(), window->systemWindow);
    log.clear();
    // The capture holder gets every move, even far outside it, in its own coordinates.
    window->MouseMoved(5, 150);
    EXPECT_EQ(log, "A move -5,140;");
}

TEST_F(Routing, AMoveThatMakesTheHolderLetGoReachesTheControlNowUnderThePointer) {
    a->hovers = true;
    c->hovers = true;
    window->MouseMoved(15, 15);
    ASSERT_EQ(window->capture, a);
    log.clear();
    // One move straight from A onto C, as a fast hop or a pen does: A lets go, C takes the same move.
    window->MouseMoved(15, 105);
    EXPECT_EQ(log, "A move 5,95;A capture none;C move 5,5;C capture C;");
    EXPECT_EQ(window->capture, c);
    log.clear();
    // A holder that keeps the pointer still gets the move alone.
    window->MouseMoved(20, 110);
    EXPECT_EQ(log, "C move 10,10;");
    log.clear();
    // Let go over nothing: no one else hears of it.
    window->MouseMoved(200, 150);
    EXPECT_EQ(log, "C move 190,50;C capture none;");
    EXPECT_EQ(window->capture, nullptr);
}

TEST_F(Routing, MouseButtonsGoOnlyToTheCaptureHolderKeysOnlyToTheFocusHolder) {
    window->KeyDown(1, 15, 15);  // over A, but nobody holds the capture
    window->KeyUp(1, 15, 15);
    EXPECT_EQ(log, "");

    window->SetCaptureControl(b);
    window->SetFocusControl(a);
    log.clear();
    window->KeyDown(1, 45, 16);
    window->KeyUp(2, 45, 16);
    window->KeyDown(13, 45, 16);
    window->KeyUp(13, 45, 16);
    window->Char('x');
    EXPECT_EQ(log, "B down1 5,6;B up2 5,6;A down13 35,6;A up13 35,6;A char 120;");
}

TEST_F(Routing, CaptureAndFocusChangesTellTheOldAndTheNewHolder) {
    window->SetCaptureControl(a);
    window->SetCaptureControl(a);  // no change, no calls
    window->SetCaptureControl(b);
    window->SetCaptureControl(nullptr);
    EXPECT_EQ(log, "A capture A;A capture B;B capture B;B capture none;");
    EXPECT_EQ(gw::platform::MouseCaptureOwner(), nullptr);

    log.clear();
    window->SetFocusControl(a);
    window->SetFocusControl(b);  // not focusable: nothing at all changes
    EXPECT_EQ(window->focus, a);
    window->SetFocusControl(c);
    EXPECT_EQ(log, "A focus A;A focus C;C focus C;");
}

TEST_F(Routing, TabWalksTheFocusableControlsWithoutWrappingAround) {
    const char* expected[] = {"A", "C", "none", "A"};
    for (const char* name : expected) {
        window->KeyDown(9, 0, 0);
        const std::string holder = window->focus ? (window->focus == a   ? "A"
                                                    : window->focus == c ? "C"
                                                                         : "?")
                                                 : "none";
        EXPECT_EQ(holder, name);
    }
}

TEST_F(Routing, RemovingTheHolderReleasesCaptureAndFocus) {
    window->SetCaptureControl(a);
    window->SetFocusControl(a);
    OGraph::Destroy(a);
    EXPECT_EQ(window->capture, nullptr);
    EXPECT_EQ(window->focus, nullptr);
    ASSERT_EQ(window->controls.size(), 2u);
    EXPECT_EQ(window->controls[0], b);
    EXPECT_EQ(b->order, 10001);
    EXPECT_EQ(c->order, 10002);
}

TEST_F(Routing, DragStripAnswersTitleBarOnlyWhereNoControlIs) {
    window->SetDragStrip(0, 0, 300, 16);
    EXPECT_EQ(hl::HitTest(window->systemWindow, 5, 5), gw::platform::Reply::Caption);
    EXPECT_EQ(hl::HitTest(window->systemWindow, 15, 12), gw::platform::Reply::Default);  // over A
    EXPECT_EQ(hl::HitTest(window->systemWindow, 5, 16), gw::platform::Reply::Default);   // below the strip
}

TEST_F(Routing, ADisabledWindowTakesNoInput) {
    OWindow* dialog = MakeWindow(100, 100, window);
    a->grabs = true;
    hl::MouseMove(window->systemWindow, 15, 15);
    hl::KeyDown(window->systemWindow, 9);
    hl::DispatchPending();
    EXPECT_EQ(log, "");
    // Enabled again, the window tells its controls where the pointer stands now, with no move needed.
    dialog->Dispose();
    EXPECT_EQ(log, "A move 5,5;A capture A;");
    hl::MouseMove(window->systemWindow, 15, 15);
    hl::DispatchPending();
    EXPECT_EQ(log, "A move 5,5;A capture A;A move 5,5;");
}

}  // namespace
