#pragma once
// How the classic look is drawn: bevels, button faces, check marks, radio dots, arrows,
// thumbs, focus rectangles and greyed text. Controls decide what to draw; this decides how
// it looks. Colours come from the system colours (face 0xC0C0C0, highlight white, shadow
// 0x808080, dark shadow black).

#include "platform/user/User.h"

namespace platform::user::classic {

enum class Edge {
    Raised,     // a button at rest: highlight and light above-left, dark shadow and shadow below-right
    Sunken,     // a pressed button or a field: the reverse
    RaisedThin, // one pixel: highlight above-left, shadow below-right
    SunkenThin,
    Etched,     // a group box line: shadow then highlight
};

void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
// Draws the edge inside rect and returns the rectangle left inside it.
RECT DrawEdge(HDC hdc, const RECT& rect, Edge edge);
// A push button face: the edge, the face colour, and a black frame when default.
RECT DrawButtonFace(HDC hdc, const RECT& rect, bool pressed, bool isDefault, bool flat);
// A push-like check box or radio button held down while checked: sunken, the face dithered
// with the highlight colour.
RECT DrawCheckedButtonFace(HDC hdc, const RECT& rect, bool isDefault, bool flat);
// The dotted rectangle that shows the keyboard focus.
void DrawFocusRect(HDC hdc, const RECT& rect);
// A 13 × 13 check box at (x, y): sunken white box, a check mark when checked, greyed when disabled.
void DrawCheckBox(HDC hdc, int x, int y, bool checked, bool enabled, bool pressed);
// A 12 × 12 round radio button at (x, y) with a dot when checked.
void DrawRadioButton(HDC hdc, int x, int y, bool checked, bool enabled, bool pressed);
enum class Arrow { Up, Down, Left, Right };
// A small filled arrow centred in rect, grey and embossed when disabled.
void DrawArrow(HDC hdc, const RECT& rect, Arrow arrow, bool enabled);
// Text in the face colour scheme: black, or embossed grey when disabled.
void DrawLabel(HDC hdc, const char* text, RECT rect, UINT format, bool enabled);
// A 50% checkerboard of two colours (`even` where x + y is even): the classic scroll bar track.
void FillDither(HDC hdc, const RECT& rect, COLORREF even, COLORREF odd);

enum class ThumbPoint { None, Up, Down };
// A trackbar thumb filling rect: raised, with its top or bottom pointed (as many rows as
// half its width) unless None; its face checkered with the highlight colour when disabled.
void DrawSliderThumb(HDC hdc, const RECT& rect, ThumbPoint point, bool enabled);

} // namespace platform::user::classic
