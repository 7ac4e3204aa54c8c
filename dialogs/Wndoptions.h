// The levels window: ten level boxes acting as one choice, the best times and their total, Ok and Publish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/Dialog.h"

class OButton;
class OCheckbox;
class OText;

class OWndOptions : public gw::dialogs::Dialog {
public:
    // Requested outer size when the game window opens it.
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 400;
    static constexpr int kFrameRate = 25;
    static constexpr const char* kUncheckedClip = "CLP\\cmb1.clp";
    static constexpr const char* kCheckedClip = "CLP\\cmb2.clp";
    // Colours (0x00BBGGRR) of the level and time labels and of the total.
    static constexpr std::uint32_t kLabelColour = 0x800000;
    static constexpr std::uint32_t kTotalColour = 0xFF0000;

    explicit OWndOptions(OWindow* owner);

    bool Create() override;
    bool Destroy() override;
    void KeyDown(int code, int x, int y) override;
    void Command(gw::engine::WindowControl* source, std::uint16_t event) override;

    // Opens the result window over this one with the total; false when it could not be made.
    bool OpenResultWindow();

    OButton* okButton = nullptr;
    OButton* publishButton = nullptr;
    // One per level, index level - 1; empty until Create.
    std::vector<OCheckbox*> levelBoxes;
    // Labels beside the boxes (same indices) and the total below them; kept for reading back.
    std::vector<OText*> levelLabels;
    std::vector<OText*> timeLabels;
    OText* totalLabel = nullptr;
    // The sum of the ten best times, recomputed by Create and handed to the result window.
    int totalTime = 0;

protected:
    ~OWndOptions() override = default;
};

namespace gw::dialogs {

// The texts of the levels window: "Level %2d" and "Total time:  %5d".
std::string LevelLabelText(int level);
std::string TotalTimeText(int total);

}  // namespace gw::dialogs
