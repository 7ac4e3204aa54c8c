// OGroup: children attached, shown, drawn and ticked together, paced by the group's frame rate.
#include "graph/Ogroup.h"

void OGroup::SetWindow(gw::canvas::Canvas* newWindow) {
    if (IsDestroying() || AttachedTo(newWindow)) return;
    OGraph::SetWindow(newWindow);
    for (OGraph* child : LiveChildren()) child->SetWindow(newWindow);
}

OGraph* OGroup::Clone() {
    auto* copy = new OGroup;
    copy->InitClone(this);
    return copy;
}

void OGroup::Tick(std::uint32_t time) {
    if (frames.empty()) return;
    // Unlike a clip, the last frame time is not primed: a group that starts at time 0 is due at once.
    const std::uint32_t due = ((time - lastFrameTime) * static_cast<std::uint32_t>(frameRate)) / 1000u;
    if (due != 0) {
        lastFrameTime = time;
        for (OGraph* child : LiveChildren())
            if (IsAlive(child)) child->Tick(time);
    }
    OGraph::Tick(time);
}

void OGroup::Draw(ORECT* clip) {
    for (OGraph* child : LiveChildren()) {
        if (!IsAlive(child) || !child->visible) continue;
        // Each child gets its own copy, since a child's draw shrinks it.
        ORECT copy = clip != nullptr ? *clip : ORECT{};
        child->Draw(clip != nullptr ? &copy : nullptr);
    }
}

void OGroup::SetVisible(bool v) {
    if (v == visible) return;
    if (v) visible = true;
    for (OGraph* child : LiveChildren()) {
        if (!child->visible) continue;
        ORECT r = child->OwnRect();
        PostRegion(child, v ? kShow : kHide, &r);
    }
    visible = v;
}

void OGroup::AddChild(OGraph* child) { AttachChild(child, false); }
