// The result window: shows the total of the best times, asks for a name and publishes both on Ok.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/Dialog.h"

class OButton;
class OEdit;

class OWndResult : public gw::dialogs::Dialog {
public:
    // Requested outer size when the levels window opens it.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 250;
    static constexpr int kFrameRate = 12;
    static constexpr const char* kEditClip = "CLP\\edit.clp";

    explicit OWndResult(OWindow* owner);

    bool Create() override;
    bool Destroy() override;
    void KeyDown(int code, int x, int y) override;
    void Command(gw::engine::WindowControl* source, std::uint16_t event) override;
    void Tick(std::uint32_t now) override;

    // The address Ok opens for the total and the name now in the field.
    std::string ResultAddress();

    OButton* okButton = nullptr;
    OButton* cancelButton = nullptr;
    OEdit* nameField = nullptr;
    // The sum of the ten best times in seconds; set by the opener between construction and Create.
    int totalTime = 0;

protected:
    ~OWndResult() override = default;

private:
    // Ok: uploads the kept level runs, then opens the address (with the upload's number when it was
    // taken); without runs, or without an answer within kUploadLimitMs, the address opens as before.
    void Publish();
    void OpenResult(std::int64_t upload);

    struct Upload;  // shared with the request's thread
    static constexpr unsigned kUploadLimitMs = 5000;
    bool answered_ = false;  // Ok or Cancel has been acted on
    std::shared_ptr<Upload> upload_;
    std::string address_;
    bool uploadTimed_ = false;
    std::uint32_t uploadStart_ = 0;
};
