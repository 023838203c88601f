// A control whose state cannot be made is not created, as the platform does it: CreateWindowEx
// returns null and no window stays behind; the class makes windows again once memory is back.

#include "platform/controls/Controls.h"
#include "tests/support/HeadlessTest.h"

#include <new>

namespace {
thread_local bool t_refusing = false;
} // namespace

// Every control makes its state with new (std::nothrow); while refusing, that answers null.
// Otherwise it is the standard one, in terms of the ordinary operator new.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_refusing)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

class RefuseStateAllocations {
public:
    RefuseStateAllocations() { t_refusing = true; }
    ~RefuseStateAllocations() { t_refusing = false; }
    RefuseStateAllocations(const RefuseStateAllocations&) = delete;
    RefuseStateAllocations& operator=(const RefuseStateAllocations&) = delete;
};

class StateAllocationTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        platform::controls::RegisterControlClasses();
        m_parent = CreateWindowExA(0, WC_STATIC, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_parent);
        HeadlessTest::TearDown();
    }

    HWND Create(const char* className, DWORD style) const
    {
        return CreateWindowExA(0, className, "42", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 60, m_parent,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }

    HWND m_parent = nullptr;
};

TEST_F(StateAllocationTest, AControlWhoseStateCannotBeMadeIsNotCreated)
{
    const struct {
        const char* className;
        DWORD style;
    } controls[] = {
        {WC_BUTTON, BS_PUSHBUTTON}, {WC_STATIC, SS_LEFT}, {WC_EDIT, 0},       {UPDOWN_CLASS, 0},
        {TRACKBAR_CLASS, 0},        {WC_SCROLLBAR, SBS_VERT}, {WC_LISTBOX, WS_VSCROLL | LBS_NOTIFY},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.className);
        HWND refused = nullptr;
        {
            RefuseStateAllocations refuse;
            refused = Create(control.className, control.style);
        }
        EXPECT_EQ(refused, nullptr);
        if (refused)
            DestroyWindow(refused); // so that the next control starts from no child either
        EXPECT_EQ(GetWindow(m_parent, GW_CHILD), nullptr) << "the failed window is still there";

        HWND made = Create(control.className, control.style);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(GetDlgItem(m_parent, 7), made);
        EXPECT_TRUE(DestroyWindow(made));
        EXPECT_EQ(GetWindow(m_parent, GW_CHILD), nullptr);
    }
}

} // namespace
