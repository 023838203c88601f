#pragma once
// The list box control ("ListBox"): one selected item among UTF-8 strings with a data word
// each, sorted on request (LBS_SORT, ignoring case), drawn in the dialog font. With
// WS_VSCROLL it keeps a "ScrollBar" child at its right edge, shown while the items do not
// fit. LBS_NOTIFY sends LBN_SELCHANGE and LBN_DBLCLK for what the user does.

namespace platform::controls {

void RegisterListBoxClass();

} // namespace platform::controls
