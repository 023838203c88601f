#pragma once
// Command line of pyrelux-render. Defaults are the dialog's start values.

#include "platform/kernel/Types.h"

#include <string>

namespace pyrelux_tools {

enum class OutputMode { Flame, Overlay, Blend };

// What --out names, told by the name: nothing, the last frame as FILE.png or FILE.ppm,
// every K-th frame as PNG files in DIR/, or every K-th frame as PPM on standard output.
enum class OutputKind { Nothing, LastPng, LastPpm, Folder, Stdout };

struct RenderOptions {
    std::string m_picture;
    std::string m_mask;
    int m_frames = 100;
    bool m_seeded = false;
    DWORD m_seed = 0;
    int m_precision = 80;
    int m_split = -1; // -1: half the precision, truncated
    COLORREF m_hot = 0x0000FFFF;
    COLORREF m_cold = 0x000000FF;
    COLORREF m_background = CLR_INVALID; // the picture's top-left pixel
    int m_step = 4;
    int m_direction = 1;
    int m_strength = 30;
    OutputMode m_mode = OutputMode::Overlay;
    int m_transparency = 50;
    std::string m_out;
    OutputKind m_output = OutputKind::Nothing;
    int m_every = 1;
    bool m_help = false;
    bool m_version = false;

    int Split() const { return m_split >= 0 ? m_split : int(m_precision * 0.5); }
};

// Fills options from the arguments as GNU tools take them (--opt value, --opt=value, --
// ends the options, options and the picture in any order); false with a one-line reason
// on a bad argument.
bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

extern const char* const kRenderUsage;

} // namespace pyrelux_tools
