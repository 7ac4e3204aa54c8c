// Start level, the simulation tick in its fixed order, and the win with its best time.
#include "rules/GameLogic.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include "rules/Levels.h"
#include "rules/Motion.h"
#include "rules/Rooms.h"

namespace gw::rules {

GameLogic::GameLogic(BodyScene& scene, const Prototypes& prototypes, float clientWidth)
    : field(scene, prototypes, clientWidth) {}

void GameLogic::StartLevel() {
    // A level from outside the table (never set by the dialogs) plays, and is recorded, as level 1.
    if (state.level < 1 || state.level > kLevelCount) state.level = 1;
    field.Clear();
    BuildLayout(field, state, state.level);
    SpawnAtoms(field, state, LevelTable(state.level).grid, random);
    state.playedLevel = state.level;
    state.elapsed = 0;
    state.tickSeen = false;
    state.closedCount = 0;
    state.finished = false;
}

void GameLogic::Tick(std::uint32_t now, int cursorX, int cursorY) {
    if (!state.tickSeen) {
        state.lastTickTime = now;
        state.tickSeen = true;
    }
    // Unsigned differences survive the clock's wrap-around. The sum saturates: a level left running for
    // weeks must not wrap to a negative time, which would be taken for a record.
    if (!state.finished) {
        const std::int64_t sum = std::int64_t{state.elapsed} + (now - state.lastTickTime);
        state.elapsed = static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
    }
    state.lastTickTime = now;

    UpdateMouseSpeed(state, cursorX, cursorY);
    CollideAtoms(field.atoms, field.diameterSquared);

    for (ORoom& room : field.rooms) {
        room.colour = 0;
        room.count = 0;
    }
    const AtomShape shape{field.atomWidth, field.atomHeight, field.radius};
    for (Body* atom : field.atoms) {
        BounceOffBorder(*atom, shape, field.rect);
        for (std::size_t i = 0; i < field.verticalHoles.size(); ++i) {
            HitVerticalWall(*atom, shape, *field.verticalHoles[i], *field.verticalBars[i], state.mouseSpeedY);
        }
        for (std::size_t i = 0; i < field.horizontalHoles.size(); ++i) {
            HitHorizontalWall(*atom, shape, *field.horizontalHoles[i], *field.horizontalBars[i],
                              state.mouseSpeedX);
        }
        for (ORoom& room : field.rooms) CountAtomInRoom(room, *atom, field.atomWidth);
    }

    CloseRooms(field, state);
    CheckWin(now);
    ScheduleNewLevel(state, now);
}

void GameLogic::CheckWin(std::uint32_t now) {
    const bool enoughClosed =
        state.closedCount == state.colours || state.closedCount == static_cast<int>(field.rooms.size());
    if (!enoughClosed || state.finished) return;

    const int seconds = state.elapsed / 1000;
    if (!daily && state.playedLevel >= 1 && state.playedLevel <= kLevelCount) {
        int& best = state.bestTimes[state.playedLevel - 1];
        if (seconds < best) best = seconds;
    }
    if (!daily) SaveProgress();

    state.finished = true;
    state.finishTime = now;
    state.dialogScheduled = 0;
}

void GameLogic::MouseMoved(int x, int y) { SlideHoles(field, x, y); }

bool GameLogic::TakeNewLevelPending() {
    if (!state.newLevelPending) return false;
    state.newLevelPending = false;
    return true;
}

bool GameLogic::LoadProgress() {
    loadResult = storage::ProgressStore::LoadResult::kAbsent;
    if (!store) return false;
    std::string line;
    loadResult = store->Load(line);
    if (loadResult != storage::ProgressStore::LoadResult::kLoaded) return false;
    ParseProgressLine(line, state);
    return true;
}

bool GameLogic::SaveProgress() {
    if (!store) return false;
    // Set by the completion, which may run on another thread after this call has returned.
    auto keptAtOnce = std::make_shared<std::atomic<bool>>(false);
    store->Save(FormatProgressLine(KeptProgress(state)), [keptAtOnce, tracked = saves.Track()](bool kept) {
        keptAtOnce->store(kept);
        tracked(kept);
    });
    return keptAtOnce->load();
}

}  // namespace gw::rules
