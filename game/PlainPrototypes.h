// Plain-record prototypes with the standard skin's sizes, for headless play.
#pragma once

#include <memory>
#include <vector>

#include "game/PlainBody.h"
#include "game/Playfield.h"

namespace gw::game {

class PlainPrototypes {
public:
    PlainPrototypes();
    const Prototypes& Get() const { return prototypes_; }

private:
    PlainBody* Make(int width, int height);

    std::vector<std::unique_ptr<PlainBody>> owned_;
    Prototypes prototypes_;
};

}  // namespace gw::game
