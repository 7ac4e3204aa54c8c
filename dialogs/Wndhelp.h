// The help window: the title, the story and the rules in four paragraphs, and a Play button.
#pragma once

#include <cstdint>

#include "dialogs/Dialog.h"

// Declares a dialog whose wording and requested size are constants. Create places the button, then
// flows the title and the paragraphs down the window. Escape in KeyDown and a click in Command end
// the same way, by setting the close request and posting the close.
class OButton;

class OWndHelp : public gw::dialogs::Dialog {
public:
    // Requested outer size when the game window opens it.
    static constexpr int kWidth = 690;
    static constexpr int kHeight = 530;
    static constexpr int kFrameRate = 12;

    static constexpr const char* kTitle = "Gatewarden";
    // Create flows these in array order, moving the pen down 10 before each. The bound is fixed,
    // so removing a string without lowering it leaves a null entry that the loop would still pass
    // to FlowText.
    static constexpr const char* kParagraphs[4] = {
        "Who is Gatewarden? He's been around when our Universe was born, and will still be there at the "
        "very end of everything, till he finishes his arduous labor of resisting the Great Law of "
        "Creation - \"The Law of Growing Chaos\". When the Chaos is defeated, this World will become the "
        "happiest place, and our course in this Universe will be complete.",
        "Gatewarden's job is to sort out the atoms of different kind into separate compartments. You could "
        "help him by sliding the walls with your mouse. It does not matter into which room you put the "
        "atoms of a given color. When all the atoms of some color are collected in one room, the room's "
        "doors will be closed. Try to do the colors one by one, and do not trap yourself in an impasse by "
        "shutting the passage through the middle room. F12 key will quickly minimize the game.",
        "It gets harder with every level, more rooms, more atoms, and more responsibility for human race is "
        "placed upon you. It is not an easy task to defeat the Chaos, not even for a gatewarden, that is "
        "why our Universe is still here.",
        "May your skills help the Gatewarden!",
    };

    explicit OWndHelp(OWindow* owner);

    bool Create() override;
    bool Destroy() override;
    void KeyDown(int code, int x, int y) override;
    void Command(gw::engine::WindowControl* source, std::uint16_t event) override;

    // Set by Create and null again after Destroy; Command ignores events from any other source.
    OButton* playButton = nullptr;

protected:
    ~OWndHelp() override = default;
};
