/*
 * Keeps GDI objects in one process-wide table and hands out handles that are checked at every
 * lookup. AddObject takes ownership and fills a freed slot or appends one; lookups go through
 * SlotOf, and RemoveObject destroys the object and retires its handle. A pointer from a lookup is
 * borrowed: it lasts only until that object is removed.
 */
#include "platform/gdi/GdiObjects.h"

#include <vector>

namespace platform::gdi {

namespace {

// A handle is (generation << 32) | (slot + 1): a stale handle's generation no longer
// matches its slot, so it is refused instead of reaching a newer object.
struct Slot {
    ObjectKind m_kind = ObjectKind::Free;
    std::uint32_t m_generation = 1;
    std::unique_ptr<Object> m_object;
};

struct Table {
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    // Counts the objects in the table except stock ones, which neither raise nor lower it.
    int m_live = 0;
};

Table& TheTable()
{
    static Table s_table;
    return s_table;
}

Slot* SlotOf(HGDIOBJ handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uint64_t index = (value & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32);
    Table& table = TheTable();
    // A null handle has index 0, which no slot uses because handles store the slot plus one.
    if (index == 0 || index > table.m_slots.size())
        return nullptr;
    Slot& slot = table.m_slots[index - 1];
    if (slot.m_kind == ObjectKind::Free || slot.m_generation != generation)
        return nullptr;
    return &slot;
}

} // namespace

HGDIOBJ AddObject(ObjectKind kind, std::unique_ptr<Object> object)
{
    if (!object)
        return nullptr;
    Table& table = TheTable();
    std::uint32_t index;
    if (!table.m_free.empty()) {
        index = table.m_free.back();
        table.m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.m_slots.size());
        table.m_slots.emplace_back();
    }
    Slot& slot = table.m_slots[index];
    slot.m_kind = kind;
    // The stock flag has to be read before the move below empties the pointer.
    if (!object->m_stock)
        ++table.m_live;
    slot.m_object = std::move(object);
    // The first object goes in slot 0 with generation 1, giving 0x100000001.
    const std::uint64_t value = (static_cast<std::uint64_t>(slot.m_generation) << 32) | (index + 1u);
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(value));
}

Object* Lookup(HGDIOBJ handle, ObjectKind kind)
{
    Slot* slot = SlotOf(handle);
    // A live handle of another kind also gives null, which is what makes the casts in the typed
    // lookups below valid.
    return slot && slot->m_kind == kind ? slot->m_object.get() : nullptr;
}

ObjectKind KindOf(HGDIOBJ handle)
{
    Slot* slot = SlotOf(handle);
    return slot ? slot->m_kind : ObjectKind::Free;
}

void RemoveObject(HGDIOBJ handle)
{
    Slot* slot = SlotOf(handle);
    if (!slot)
        return;
    Table& table = TheTable();
    if (!slot->m_object->m_stock)
        --table.m_live;
    slot->m_object.reset();
    slot->m_kind = ObjectKind::Free;
    // After slot 0 is freed once, its next handle is 0x200000001, and 0x100000001 no longer
    // matches.
    ++slot->m_generation;
    table.m_free.push_back(static_cast<std::uint32_t>(slot - table.m_slots.data()));
}

Bitmap* LookupBitmap(HGDIOBJ handle) { return static_cast<Bitmap*>(Lookup(handle, ObjectKind::Bitmap)); }
DeviceContext* LookupDc(HDC hdc) { return static_cast<DeviceContext*>(Lookup(hdc, ObjectKind::Dc)); }
Brush* LookupBrush(HGDIOBJ handle) { return static_cast<Brush*>(Lookup(handle, ObjectKind::Brush)); }
Pen* LookupPen(HGDIOBJ handle) { return static_cast<Pen*>(Lookup(handle, ObjectKind::Pen)); }
Font* LookupFont(HGDIOBJ handle) { return static_cast<Font*>(Lookup(handle, ObjectKind::Font)); }

int LiveObjectCount() { return TheTable().m_live; }

} // namespace platform::gdi
