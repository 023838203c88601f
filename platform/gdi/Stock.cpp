/*
 * Builds the stock brushes, pens, fonts and the default bitmap once and hands out their handles.
 * The first call to GetStockObject or DefaultBitmap makes Stock construct the table; later calls
 * only read it. Each object is marked as stock and then registered through AddObject, whose handle
 * the table keeps.
 */
#include "platform/gdi/Stock.h"

#include <array>

namespace platform::gdi {

namespace {

template <class T>
HGDIOBJ MakeStock(ObjectKind kind, std::unique_ptr<T> object)
{
    // Set before the move, since the pointer is given away on the next line.
    object->m_stock = true;
    return AddObject(kind, std::move(object));
}

HGDIOBJ MakeBrush(COLORREF color, bool null)
{
    auto brush = std::make_unique<Brush>();
    brush->m_color = color;
    brush->m_null = null;
    return MakeStock(ObjectKind::Brush, std::move(brush));
}

HGDIOBJ MakePen(COLORREF color, int style)
{
    auto pen = std::make_unique<Pen>();
    pen->m_color = color;
    pen->m_style = style;
    return MakeStock(ObjectKind::Pen, std::move(pen));
}

HGDIOBJ MakeFont()
{
    return MakeStock(ObjectKind::Font, std::make_unique<Font>());
}

struct StockTable {
    // Indexed directly by the stock constants, so DEFAULT_GUI_FONT has to be the highest one
    // stored. Slots the constructor does not fill stay null.
    std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1> m_objects{};
    HBITMAP m_defaultBitmap = nullptr;

    StockTable()
    {
        m_objects[WHITE_BRUSH] = MakeBrush(0x00FFFFFF, false);
        m_objects[LTGRAY_BRUSH] = MakeBrush(0x00C0C0C0, false);
        m_objects[GRAY_BRUSH] = MakeBrush(0x00808080, false);
        m_objects[DKGRAY_BRUSH] = MakeBrush(0x00404040, false);
        m_objects[BLACK_BRUSH] = MakeBrush(0x00000000, false);
        m_objects[NULL_BRUSH] = MakeBrush(0, true);
        m_objects[WHITE_PEN] = MakePen(0x00FFFFFF, PS_SOLID);
        m_objects[BLACK_PEN] = MakePen(0, PS_SOLID);
        m_objects[NULL_PEN] = MakePen(0, PS_NULL);
        m_objects[SYSTEM_FONT] = MakeFont();
        m_objects[DEFAULT_GUI_FONT] = MakeFont();
        auto bitmap = Bitmap::Create(1, 1, true, false, false, false);
        bitmap->m_stock = true;
        m_defaultBitmap = static_cast<HBITMAP>(AddObject(ObjectKind::Bitmap, std::move(bitmap)));
    }
};

StockTable& Stock()
{
    // A function-local static is built on first use, so callers do not depend on the
    // initialisation order of other globals.
    static StockTable s_stock;
    return s_stock;
}

} // namespace

HBITMAP DefaultBitmap() { return Stock().m_defaultBitmap; }

} // namespace platform::gdi

HGDIOBJ GetStockObject(int index)
{
    auto& stock = platform::gdi::Stock();
    // An index outside the table gives null, the same answer as an unfilled slot inside it.
    if (index < 0 || index >= int(stock.m_objects.size()))
        return nullptr;
    return stock.m_objects[std::size_t(index)];
}
