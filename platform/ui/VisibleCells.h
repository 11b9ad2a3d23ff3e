// The display pass that the collection and table views share: placing the visible cells can
// change the layout (a cell sized by its data source, a reload from a display callback), so the
// pass runs again until a round places everything with the layout and bounds unchanged, a few
// rounds at most. A pass asked for while one runs only marks the view dirty, for the next round.
// Main thread only.
#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// Rounds of working out the visible cells when configuring one changes what is in view.
constexpr int kVisibleCellsRounds = 8;

struct VisibleCellsState {
    bool& updating;
    bool& dirty;
    const bool& layoutValid;
    Rect& lastVisible;
};

// `ensureLayout()` brings the layout up to date; `place(visible)` recycles what left `visible`,
// places what it needs and answers whether it placed all of it; `bounds()` answers the view's
// bounds. The caller keeps the view alive for the pass.
template <class EnsureLayout, class Place, class Bounds>
void updateVisibleInRounds(VisibleCellsState state, EnsureLayout&& ensureLayout, Place&& place, Bounds&& bounds) {
    if (state.updating) {
        state.dirty = true;
        return;
    }
    state.updating = true;
    for (int round = 0; round < kVisibleCellsRounds; ++round) {
        state.dirty = false;
        ensureLayout();
        const Rect visible = bounds();
        state.lastVisible = visible;
        const bool complete = place(visible);
        if (complete && !state.dirty && state.layoutValid && bounds() == visible) break;
    }
    state.updating = false;
}

// Drops from `shown` every entry whose key `wanted` lacks, handing each to `recycle` after it left.
template <class Map, class Wanted, class Recycle>
void recycleUnwanted(Map& shown, const Wanted& wanted, Recycle&& recycle) {
    for (auto it = shown.begin(); it != shown.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto key = it->first;
        auto value = it->second;
        it = shown.erase(it);
        recycle(key, value);
    }
}

}  // namespace ui
