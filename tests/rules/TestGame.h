// A headless game on plain bodies, with helpers to put atoms exactly where a test needs them.
#pragma once

#include "rules/GameLogic.h"
#include "rules/PlainPrototypes.h"

namespace gw::rules::testing {

struct TestGame {
    explicit TestGame(int level = 1) {
        game.state.level = level;
        game.StartLevel();
    }

    // Replaces the spawned atoms with one atom per call.
    Body* AddAtom(float x, float y, float vx, float vy, int colour) {
        Body* atom = prototypes.Get().atoms[colour - 1]->Clone();
        atom->SetTag(colour);
        atom->SetPosition(x, y, kSpawnDepth);
        atom->SetVelocity(vx, vy);
        game.field.atoms.push_back(atom);
        return atom;
    }
    void RemoveAtoms() {
        for (Body* atom : game.field.atoms) atom->Destroy();
        game.field.atoms.clear();
    }
    // The engine frame that follows the game tick: every atom moves by its velocity.
    void MoveAtoms() {
        for (Body* atom : game.field.atoms) static_cast<PlainBody*>(atom)->Move();
    }

    PlainPrototypes prototypes;
    PlainScene scene;
    GameLogic game{scene, prototypes.Get(), 794.0f};
};

}  // namespace gw::rules::testing
