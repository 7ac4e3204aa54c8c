// Builds the sixteen plain prototypes from the skin size table.
#include "rules/PlainPrototypes.h"

#include "rules/SkinMetrics.h"

namespace gw::rules {

// Index colour - 1 turns the one-based colour or variant into an array slot. The prototype table
// keeps plain pointers, while owned_ keeps the bodies alive behind them.
PlainPrototypes::PlainPrototypes() {
    for (int colour = 1; colour <= 4; ++colour) {
        prototypes_.atoms[colour - 1] = Make(skin::kAtom.width, skin::kAtom.height);
        // Clone copies the whole record, so every atom cloned from this prototype starts with its
        // colour as tag.
        prototypes_.atoms[colour - 1]->SetTag(colour);
    }
    for (int variant = 1; variant <= 3; ++variant) {
        const int i = variant - 1;
        prototypes_.horizontalBars[i] =
            Make(skin::HorizontalBar(variant).width, skin::HorizontalBar(variant).height);
        prototypes_.verticalBars[i] =
            Make(skin::VerticalBar(variant).width, skin::VerticalBar(variant).height);
        prototypes_.horizontalHoles[i] =
            Make(skin::HorizontalHole(variant).width, skin::HorizontalHole(variant).height);
        prototypes_.verticalHoles[i] =
            Make(skin::VerticalHole(variant).width, skin::VerticalHole(variant).height);
    }
}

PlainPrototypes::PlainPrototypes(const int (&sizes)[26]) {
    for (int colour = 1; colour <= 4; ++colour) {
        prototypes_.atoms[colour - 1] = Make(sizes[0], sizes[1]);
        prototypes_.atoms[colour - 1]->SetTag(colour);
    }
    for (int k = 0; k < 3; ++k) {
        // Skips the atom's two numbers, then eight per variant: k = 2 starts at index 18 and reads
        // up to 25, the last of the 26.
        const int* s = sizes + 2 + 8 * k;
        prototypes_.horizontalBars[k] = Make(s[0], s[1]);
        prototypes_.verticalBars[k] = Make(s[2], s[3]);
        prototypes_.horizontalHoles[k] = Make(s[4], s[5]);
        prototypes_.verticalHoles[k] = Make(s[6], s[7]);
    }
}

PlainBody* PlainPrototypes::Make(int width, int height) {
    // Growing the vector moves the unique_ptrs, not the bodies, so pointers handed out earlier
    // stay valid as long as this object lives.
    owned_.push_back(std::make_unique<PlainBody>(static_cast<float>(width), static_cast<float>(height)));
    return owned_.back().get();
}

}  // namespace gw::rules
