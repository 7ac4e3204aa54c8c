// OGroup: a container whose children are attached, shown, drawn and ticked together (the base of controls).
#pragma once

#include "graph/Oclip.h"

class OGroup : public OClip {
public:
    OGroup() = default;
    ~OGroup() override = default;

    void SetWindow(gw::canvas::Canvas* window) override;
    OGraph* Clone() override;
    void Tick(std::uint32_t time) override;
    void Draw(ORECT* clip) override;
    void SetVisible(bool visible) override;
    void AddChild(OGraph* child) override;
};
