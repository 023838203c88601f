#include "platform/gdi/DirectAccess.h"

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {

bool AccessPixels(HDC hdc, PixelTarget& target)
{
    DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target() || dc->Target()->m_monochrome)
        return false;
    // The caller writes as it likes from here on: that counts as a write now.
    Bitmap& bitmap = dc->DrawingTarget();
    target.m_row0 = bitmap.m_row0;
    target.m_stride = bitmap.m_stride;
    target.m_origin = dc->m_origin;
    target.m_clip = dc->DeviceClip();
    target.m_version = bitmap.m_version;
    return true;
}

std::uint64_t TargetVersion(HDC hdc)
{
    const DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->Target() || dc->Target()->m_monochrome)
        return 0;
    return dc->Target()->m_version;
}

} // namespace platform::gdi
