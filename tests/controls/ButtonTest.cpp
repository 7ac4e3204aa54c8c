// OButton: faces cut from strips and face files, the face shown for each state, captions, notices, clones.
#include <string>
#include <vector>

#include "ControlTest.h"

namespace hl = gw::headless;
using controltest::ControlTest;
using controltest::FaceColours;
using controltest::FrameColour;

namespace {

using Colours = std::vector<std::uint32_t>;

// Turns frame numbers into the colours the fixture paints them with, so that expected faces can be
// written as frame lists and compared with FaceColours. Frames({1}) holds the single colour
// 0x132231.
Colours Frames(std::initializer_list<int> indices) {
    Colours colours;
    for (int i : indices) colours.push_back(FrameColour(i));
    return colours;
}

// A face runs from its start up to the next face's start, and the pressed face runs to the end of
// the strip. The table covers that rule and the starts that break it; each button is built,
// inspected and destroyed without a window.
TEST_F(ControlTest, StripButtonsCutTheirFacesFromTheStarts) {
    struct Case {
        const char* name;
        int frames;  // 0: the clip file is missing
        // Start frames of the three faces, handed over unclamped, so they may lie outside the
        // strip or out of order.
        int normal, hover, pressed;
        Colours normalFace, hoverFace, pressedFace;
    };
    // With starts 0 2 4 on five frames the faces are 0-1, 2-3 and 4. A face whose range would be
    // empty still gets the frame at its start: starts 0 1 1 give hover frame 1, and a normal start
    // of 2 followed by hover 0 gives frame 2. A start past the end takes the last frame, and -2
    // counts as 0. Colours 10 to 12 are those SetUp writes into the default button clip.
    const Case cases[] = {
        {"three frames", 3, 0, 1, 2, Frames({0}), Frames({1}), Frames({2})},
        {"two frames, starts 0 1 2", 2, 0, 1, 2, Frames({0}), Frames({1}), Frames({1})},
        {"pressed from the hover frame to the end", 5, 0, 1, 1, Frames({0}), Frames({1}),
         Frames({1, 2, 3, 4})},
        {"two-frame faces", 5, 0, 2, 4, Frames({0, 1}), Frames({2, 3}), Frames({4})},
        {"one frame serves every face", 1, 0, 1, 2, Frames({0}), Frames({0}), Frames({0})},
        {"starts out of order", 4, 2, 0, 1, Frames({2}), Frames({0}), Frames({1, 2, 3})},
        {"a start before the first frame", 3, -2, 1, 2, Frames({0}), Frames({1}), Frames({2})},
        {"missing clip: the fallback's frames", 0, 0, 1, 2, Frames({10}), Frames({11}), Frames({12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.frames > 0 ? Strip(c.frames) : "CLP\\missing.clp";
        auto* button = new OButton;
        button->MakeButtonFromStrip("", name.c_str(), c.normal, c.hover, c.pressed, false,
                                    OButton::kDefaultClip);
        EXPECT_EQ(FaceColours(button->NormalClip()), c.normalFace);
        EXPECT_EQ(FaceColours(button->HoverClip()), c.hoverFace);
        EXPECT_EQ(FaceColours(button->PressedClip()), c.pressedFace);
        // FaceColours accepts a null face, but the checks below dereference the clips, so a
        // missing one has to end the test here.
        ASSERT_NE(button->NormalClip(), nullptr);
        EXPECT_TRUE(button->NormalClip()->visible);
        EXPECT_FALSE(button->HoverClip()->visible);
        EXPECT_FALSE(button->PressedClip()->visible);
        // SolidClip writes its clips at rate 10; a face cut from the strip has to keep it.
        EXPECT_EQ(button->HoverClip()->frameRate, 10);
        EXPECT_FLOAT_EQ(button->w, 60);
        OGraph::Destroy(button);
    }
}

// Neither the strip nor its fallback can be loaded here, so no frame can supply a size. The strip
// form then leaves its face pointers null but still creates the caption.
TEST_F(ControlTest, ButtonsWithoutAnyFaceAreSixtyByThirty) {
    auto* strip = new OButton;
    strip->MakeButtonFromStrip("", "CLP\\missing.clp", 0, 1, 2, false, "CLP\\missing_too.clp");
    EXPECT_EQ(strip->NormalClip(), nullptr);
    EXPECT_EQ(strip->HoverClip(), nullptr);
    EXPECT_EQ(strip->PressedClip(), nullptr);
    ASSERT_NE(strip->Caption(), nullptr);
    EXPECT_FLOAT_EQ(strip->w, 60);
    EXPECT_FLOAT_EQ(strip->h, 30);

    auto* files = new OButton;
    files->MakeButton("", "", "", "", false, "CLP\\missing.clp");
    // FaceColours gives an empty list for a null clip and for a clip without frames alike, so this
    // holds for either.
    EXPECT_TRUE(FaceColours(files->NormalClip()).empty());
    EXPECT_TRUE(FaceColours(files->PressedClip()).empty());
    EXPECT_FLOAT_EQ(files->w, 60);
    EXPECT_FLOAT_EQ(files->h, 30);

    // Hovering and pressing a button without faces shows nothing and emits its events all the same.
    window->AddObject(strip);
    // At (10, 10) the button covers x 10 to 70 and y 10 to 40, which puts the pointer at (20, 20)
    // inside it only because of the 60 x 30 size.
    strip->SetPosition(10, 10, 0);
    Move(20, 20);
    Press();
    Release();
    // The move gives 16 and 1, the press 64, and the release inside the button 128 and 1024.
    EXPECT_EQ(window->Codes(), (std::vector<std::uint16_t>{16, 1, 64, 128, 1024}));
    // This button was never added to the window, so the test releases it itself.
    OGraph::Destroy(files);
}

TEST_F(ControlTest, FaceFileButtonsFallBackToTheDefaultClipFrames) {
    // Colour 7 occurs in no default frame (10 to 12), so a face taken from this file can't be
    // mistaken for a fallback.
    const std::string own = Strip(1, 60, 30, 7);
    struct Case {
        const char* name;
        const char *normal, *hover, *pressed;
        Colours normalFace, hoverFace, pressedFace;
    };
    // An empty path and a null one differ for hover and pressed: "" borrows the default clip's
    // frame for that face, null leaves the face empty. The normal face falls back in both cases.
    // The choice is made face by face, so in the second row only hover shows a default frame, 11.
    const Case cases[] = {
        {"empty paths: default frames 0 1 2", "", "", "", Frames({10}), Frames({11}), Frames({12})},
        {"a face of its own", own.c_str(), "", own.c_str(), Frames({7}), Frames({11}), Frames({7})},
        {"no hover or pressed path: those faces stay empty", nullptr, nullptr, nullptr, Frames({10}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = new OButton;
        button->MakeButton("Go", c.normal, c.hover, c.pressed, true, OButton::kDefaultClip);
        EXPECT_EQ(FaceColours(button->NormalClip()), c.normalFace);
        EXPECT_EQ(FaceColours(button->HoverClip()), c.hoverFace);
        EXPECT_EQ(FaceColours(button->PressedClip()), c.pressedFace);
        EXPECT_EQ(button->frames.size(), 4u);  // every face clip is a child, empty or not
        // The face-file form takes its caption height from a constant of its own, not from the
        // strip form's.
        EXPECT_EQ(button->Caption()->style.height, OButton::kFileCaptionHeight);
        EXPECT_TRUE(button->focusable);
        OGraph::Destroy(button);
    }

    // A default clip with fewer frames lends its last one.
    WriteClip("CLP/def_btn.clp", controltest::SolidClip(1, 60, 30, 5));
    auto* button = new OButton;
    button->MakeButton("", "", "", "", false, OButton::kDefaultClip);
    // The pressed face would take the third default frame, but the rewritten clip has just one, of
    // colour 5. Getting 5 and not 12 also shows that the default clip is read again for this
    // button.
    EXPECT_EQ(FaceColours(button->PressedClip()), Frames({5}));
    OGraph::Destroy(button);
}

// Runs the same pointer sequence with and without focus, because focus decides which face remains
// once the pointer has left. The sampled pixel (105, 105) lies inside the 60 x 30 face at (100,
// 100).
TEST_F(ControlTest, TheFaceOnScreenFollowsTheState) {
    const std::string strip = Strip(3);
    for (bool focusable : {false, true}) {
        SCOPED_TRACE(focusable ? "focusable" : "not focusable");
        auto* button = new OButton;
        button->MakeButtonFromStrip("", strip.c_str(), 0, 1, 2, focusable, nullptr);
        button->SetPosition(100, 100, 0);
        window->AddObject(button);
        window->Redraw();
        EXPECT_EQ(Pixel(105, 105), FrameColour(0));
        Move(110, 110);
        EXPECT_EQ(Pixel(105, 105), FrameColour(1)) << "hover";
        Press();
        EXPECT_EQ(Pixel(105, 105), FrameColour(2)) << "pressed";
        Move(300, 250);
        // Pressed but no longer under the pointer: the hover face while focused, else the normal one.
        EXPECT_EQ(Pixel(105, 105), FrameColour(focusable ? 1 : 0)) << "pressed, pointer away";
        // Released outside the button, so this is no click. The focusable button still holds the
        // focus, which is what lets Enter reach it next.
        Release();
        if (focusable) {
            hl::KeyDown(window->systemWindow, 13);
            hl::DispatchPending();
            EXPECT_EQ(Pixel(105, 105), FrameColour(2)) << "Enter down";
            hl::KeyUp(window->systemWindow, 13);
            hl::DispatchPending();
            // The pointer is still at (300, 250), so it is the focus alone that brings back the
            // hover face here.
            EXPECT_EQ(Pixel(105, 105), FrameColour(1)) << "Enter up";
        }
        // The button goes and the window is repainted so that the second round starts without the
        // first one's face in the back buffer.
        OGraph::Destroy(button);
        window->Redraw();
    }
}

TEST_F(ControlTest, CaptionsAreCentredAndDoNotEnlargeTheButton) {
    auto* button = new OButton;
    button->MakeButtonFromStrip("Play", Strip(3).c_str(), 0, 1, 2, false, nullptr);
    OText* caption = button->Caption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->style.height, OButton::kStripCaptionHeight);
    EXPECT_EQ(caption->style.weight, 400);
    window->AddObject(button);
    EXPECT_STREQ(button->GetText(), "Play");
    EXPECT_GT(caption->w, 0);
    // The offset is half the space left over. It turns negative once the text is wider than the
    // face: a caption 200 wide on a width of 60 would start at -70.
    EXPECT_FLOAT_EQ(caption->relX, (button->w - caption->w) * 0.5f);
    EXPECT_FLOAT_EQ(caption->relY, (button->h - caption->h) * 0.5f);

    button->SetText("A caption far wider than the face");
    EXPECT_STREQ(button->GetText(), "A caption far wider than the face");
    EXPECT_FLOAT_EQ(caption->relX, (button->w - caption->w) * 0.5f);
    // The size stays that of the face, although the caption is a child and may now stick out on
    // both sides.
    EXPECT_FLOAT_EQ(button->w, 60);
    EXPECT_FLOAT_EQ(button->h, 30);
}

// Changing the caption or the face alters a child, yet the notice has to name the button and cover
// its whole area: from (40, 50), 60 x 30 reaches (100, 80).
TEST_F(ControlTest, ButtonsPostEveryNoticeForThemselvesAsAWhole) {
    auto* button = new OButton;
    button->MakeButtonFromStrip("Play", Strip(3).c_str(), 0, 1, 2, false, nullptr);
    button->SetPosition(40, 50, 0);
    window->AddObject(button);
    window->notices.clear();
    button->SetText("Stop");
    Move(45, 55);  // face change
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(window->notices.empty());
    for (const controltest::Notice& n : window->notices) {
        EXPECT_EQ(n.source, button);
        EXPECT_EQ(n.rect, (ORECT{40, 50, 100, 80}));
    }

    // A hidden button posts nothing.
    Move(300, 250);
    button->SetVisible(false);
    // Cleared after hiding, so that notices from the move or from the hiding itself don't count
    // against the text change.
    window->notices.clear();
    button->SetText("Again");
    EXPECT_TRUE(window->notices.empty());
}

TEST_F(ControlTest, ClonedButtonsWorkOnTheirOwnChildrenAndOutliveTheOriginal) {
    auto* original = new OButton;
    original->MakeButtonFromStrip("Copy me", Strip(3).c_str(), 0, 1, 2, true, nullptr);
    original->SetSounds(OControl::kDefaultSound, OControl::kDefaultSound);
    auto* copy = dynamic_cast<OButton*>(original->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetText(), "Copy me");
    EXPECT_TRUE(copy->focusable);
    EXPECT_EQ(copy->hoverSound, std::string(OControl::kDefaultSound));
    ASSERT_EQ(copy->frames.size(), 4u);
    // The face and caption pointers must lead to the copy's own children, in the order normal,
    // hover, pressed, caption.
    EXPECT_EQ(copy->NormalClip(), copy->frames[0]);
    EXPECT_EQ(copy->HoverClip(), copy->frames[1]);
    EXPECT_EQ(copy->PressedClip(), copy->frames[2]);
    EXPECT_EQ(copy->Caption(), copy->frames[3]);
    EXPECT_EQ(FaceColours(copy->PressedClip()), Frames({2}));

    // The original goes before the copy is used. A pointer still leading to one of its children
    // would be followed after release by the hover and drawing below.
    OGraph::Destroy(original);
    copy->SetPosition(100, 100, 0);
    window->AddObject(copy);
    Move(110, 110);
    EXPECT_EQ(Pixel(101, 101), FrameColour(1));
    // Entering a focusable control focuses it, so this shows that the copied flag takes effect.
    EXPECT_EQ(window->focus, copy);
}

}  // namespace
