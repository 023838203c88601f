#include "platform/user/Window.h"

#include <algorithm>
#include <utility>

namespace platform::user {

namespace {

void CopyPixels(const gdi::Bitmap& from, gdi::Bitmap& to)
{
    const int width = std::min(from.m_width, to.m_width);
    for (int y = 0; y < std::min(from.m_height, to.m_height); ++y)
        std::copy_n(from.Row(y), width, to.Row(y));
}

// The pixel memory changes hands; the bitmap objects, which contexts point at, stay put.
void SwapPixelMemory(gdi::Bitmap& a, gdi::Bitmap& b)
{
    std::swap(a.m_memory, b.m_memory);
    std::swap(a.m_mapped, b.m_mapped);
    std::swap(a.m_row0, b.m_row0);
    std::swap(a.m_stride, b.m_stride);
}

// The lent memory can no longer be presented: the picture moves into memory of the
// surface's own while the lent memory is still there.
void TakeBackSurface(Window& top)
{
    gdi::Bitmap& surface = *top.m_surface;
    top.m_surfaceLent = false;
    auto own = gdi::Bitmap::Create(surface.m_width, surface.m_height, false, false, false, false);
    if (!own) {
        top.m_surface.reset(); // nothing may point at memory about to be freed
        ResizeSurface(top);
        return;
    }
    CopyPixels(surface, *own);
    SwapPixelMemory(surface, *own);
}

} // namespace

void ResizeSurface(Window& top)
{
    const int width = std::max(1, top.Width());
    const int height = std::max(1, top.Height());
    if (top.m_surface && top.m_surface->m_width == width && top.m_surface->m_height == height)
        return;
    auto surface = gdi::Bitmap::Create(width, height, false, false, false, false);
    if (!surface)
        return;
    // Lent memory stays allocated until the next present asks the backend without it.
    if (top.m_surface)
        CopyPixels(*top.m_surface, *surface);
    top.m_surface = std::move(surface);
    top.m_surfaceLent = false;
    InstallWindowDcProvider();
}

void PlaceSurface(Window& top, display::Backend& backend)
{
    if (!top.m_surface)
        return;
    const display::WindowId id = IdOf(top.m_handle);
    const int width = top.m_surface->m_width;
    const int height = top.m_surface->m_height;
    display::PixelLoan loan;
    if (top.m_surfaceLent) {
        loan = {top.m_surface->m_row0, top.m_surface->m_stride};
        if (backend.LendPixels(id, width, height, loan))
            return; // the same memory, still presented from
        TakeBackSurface(top);
        if (!top.m_surface)
            return;
        loan = {};
    }
    if (!backend.LendPixels(id, width, height, loan))
        return;
    // Fresh memory: the picture moves in once, and all of it is presented from there.
    gdi::Bitmap& surface = *top.m_surface;
    gdi::Bitmap lent;
    lent.m_width = width;
    lent.m_height = height;
    lent.m_row0 = loan.m_row0;
    lent.m_stride = loan.m_stride;
    CopyPixels(surface, lent);
    SwapPixelMemory(surface, lent); // lent now holds the surface's own memory, and frees it
    top.m_surfaceLent = true;
    MarkDirty(top, {0, 0, width, height});
}

} // namespace platform::user
