// The walk of the Tab key through a form: depth first, each parent's controls
// in TabOrder, a parent before its children; a control that is hidden (or
// whose page is not shown), disabled or no tab stop is passed over.
#pragma once

#include <vector>

#include "platform/vcl/win_control.h"

namespace vcl {

std::vector<TWinControl*> TabCycle(const TWinControl& root);

// The control after `from` in the cycle (before it, going back), wrapping
// round; the first (last) one when `from` is not in the cycle; null when the
// cycle is empty.
TWinControl* NextInTabCycle(const TWinControl& root, const TWinControl* from, bool forward);

}  // namespace vcl
