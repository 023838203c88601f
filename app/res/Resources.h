#pragma once
// The program's resources: the main dialog's template, the icon and the version.

#include "platform/framework/Resources.h"
#include "platform/user/Resources.h"

const DialogTemplate& MainDialogTemplate();

// Registers the template as IDD_MAIN, the icon as IDI_MAIN and the version information.
void RegisterProgramResources();

// The two icon images of IDI_MAIN: 32 × 32 and 16 × 16, 16 colours.
std::vector<platform::display::IconImage> MainIconImages();

// The flame of the larger icons, one drop per colour: a point at the top, leaning right by
// m_lean there, widest two thirds down, in a square of side 1 with y down.
struct FlameDrop {
    std::uint32_t m_color; // 0xAARRGGBB
    double m_top, m_bottom, m_halfWidth, m_lean;

    // The drop's extent across the row at height y; false above or below it.
    bool Span(double y, double& left, double& right) const;
    // The outline, clockwise from the point (t = 0) through the bottom (t = pi).
    struct Point {
        double m_x, m_y;
    };
    Point At(double t) const;
};
std::vector<FlameDrop> IconDrops();

// The icon drawn from its drops at any size, with smooth edges in the alpha channel.
platform::display::IconImage DrawnIcon(int size);
// The icon at the desktop's sizes, 16 to 256 pixels: IDI_MAIN's own images where it has one.
std::vector<platform::display::IconImage> DesktopIconImages();
