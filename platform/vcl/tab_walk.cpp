/*
 * Builds the Tab key's cycle by a recursive walk from a root control and steps through it.
 * CollectTabStops sorts each parent's children by TabOrder. A child without a window, or one that
 * is hidden or disabled, is skipped together with all its descendants. A tab stop is appended
 * before its own children are visited. NextInTabCycle builds the cycle anew on every call and
 * moves one place, wrapping round.
 */
#include "platform/vcl/tab_walk.h"

#include <algorithm>

namespace vcl {
namespace {

void CollectTabStops(const TWinControl& parent, std::vector<TWinControl*>& cycle) {
    std::vector<TWinControl*> children = parent.Controls();
    // stable_sort keeps creation order among equal TabOrder values, so duplicates still give a
    // fixed order.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto* a, const auto* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* child : children) {
        HWND window = child->Handle();
        // The walk descends only into shown parents, so the control's own flag suffices.
        if (window == nullptr || !child->Visible() || !IsWindowEnabled(window)) {
            continue;
        }
        if (child->TabStop()) {
            cycle.push_back(child);
        }
        // Descends even when the child is no tab stop, so a container's controls still join the
        // cycle.
        CollectTabStops(*child, cycle);
    }
}

}  // namespace

std::vector<TWinControl*> TabCycle(const TWinControl& root) {
    std::vector<TWinControl*> cycle;
    CollectTabStops(root, cycle);
    return cycle;
}

TWinControl* NextInTabCycle(const TWinControl& root, const TWinControl* from, bool forward) {
    const std::vector<TWinControl*> cycle = TabCycle(root);
    if (cycle.empty()) {
        return nullptr;
    }
    const auto found = std::find(cycle.begin(), cycle.end(), from);
    if (found == cycle.end()) {
        return forward ? cycle.front() : cycle.back();
    }
    const auto index = static_cast<size_t>(found - cycle.begin());
    // Example with 3 stops, going back from index 0: (0 + 3 - 1) % 3 = 2, the last. Adding the
    // size first keeps the unsigned index from going below zero.
    const size_t next =
        forward ? (index + 1) % cycle.size() : (index + cycle.size() - 1) % cycle.size();
    return cycle[next];
}

}  // namespace vcl
