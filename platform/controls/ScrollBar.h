#pragma once
// The scroll bar control ("ScrollBar", SBS_VERT or SBS_HORZ): two arrow buttons, a dotted
// track and a raised thumb sized by the page. It tells its parent what the user does
// (WM_VSCROLL / WM_HSCROLL) and leaves the new position to the parent's answer.

namespace platform::controls {

// The thickness of a standard scroll bar: the list box gives its own one this width.
constexpr int kScrollBarSize = 16;

void RegisterScrollBarClass();

} // namespace platform::controls
