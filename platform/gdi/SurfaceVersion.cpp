#include "platform/gdi/SurfaceVersion.h"

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {

namespace {

// A plain counter: the drawing library is used from one thread only. 64 bits never wrap.
std::uint64_t s_lastVersion = 0;

} // namespace

std::uint64_t NewSurfaceVersion() { return ++s_lastVersion; }

std::uint64_t SurfaceVersion(HBITMAP bitmap)
{
    const Bitmap* found = LookupBitmap(bitmap);
    return found ? found->m_version : 0;
}

void NoteDirectWrite(HBITMAP bitmap)
{
    if (Bitmap* found = LookupBitmap(bitmap))
        found->m_version = NewSurfaceVersion();
}

} // namespace platform::gdi
