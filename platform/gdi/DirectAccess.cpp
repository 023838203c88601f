#include "platform/gdi/DirectAccess.h"

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {

bool AccessPixels(HDC hdc, PixelTarget& target)
{
    const DeviceContext* dc = LookupDc(hdc);
    if (!dc || !dc->m_target || dc->m_target->m_monochrome)
        return false;
    target.m_row0 = dc->m_target->m_row0;
    target.m_stride = dc->m_target->m_stride;
    target.m_origin = dc->m_origin;
    target.m_clip = dc->DeviceClip();
    return true;
}

} // namespace platform::gdi
