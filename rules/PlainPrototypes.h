// Plain-record prototypes with the standard skin's sizes, for headless play.
#pragma once

#include <memory>
#include <vector>

#include "rules/PlainBody.h"
#include "rules/Playfield.h"

namespace gw::rules {

class PlainPrototypes {
public:
    // The standard skin's sizes.
    PlainPrototypes();
    // Given sizes: atom, then for variants 1 to 3 horizontal bar, vertical bar, horizontal hole,
    // vertical hole, each width and height.
    explicit PlainPrototypes(const int (&sizes)[26]);
    const Prototypes& Get() const { return prototypes_; }

private:
    PlainBody* Make(int width, int height);

    std::vector<std::unique_ptr<PlainBody>> owned_;
    Prototypes prototypes_;
};

}  // namespace gw::rules
