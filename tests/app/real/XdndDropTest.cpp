// The program in a real window under an X server, with a PNG dropped on it by the XDND
// protocol as a file manager drops one: enter, position, drop, then the file's URI handed
// over through the XdndSelection. Skips without a display.

#include "tests/support/TestSupport.h"
#include "tools/common/PictureEncoders.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A flat picture: its ground is the key colour, so nothing burns and its pixels show as they are.
void WriteFlatPng(const std::string& path, int width, int height, std::uint32_t colour)
{
    pyrelux_tools::PngImage image;
    image.width = width;
    image.height = height;
    // Red, green, blue for each pixel: 0x2060A0 becomes the samples 0x20, 0x60 and 0xA0.
    for (int i = 0; i < width * height; ++i)
        for (int shift : {16, 8, 0})
            image.samples.push_back(std::uint16_t((colour >> shift) & 0xFF));
    testing_support::WriteBytes(path, pyrelux_tools::EncodePng(image));
}

// The test is an X client of its own and plays the source of the drag, while the program runs as a
// child process. The two meet only through the X server, so results are read from events and from
// pixels on the screen.
class XdndDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            GTEST_SKIP() << "no X display";
        m_root = DefaultRootWindow(m_display);
        // Never mapped. It exists to be named as the source in the messages and to own the
        // selection.
        m_source = XCreateSimpleWindow(m_display, m_root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_source, PropertyChangeMask);
        for (auto [atom, name] : {std::pair{&m_aware, "XdndAware"}, {&m_enter, "XdndEnter"},
                                  {&m_position, "XdndPosition"}, {&m_status, "XdndStatus"}, {&m_drop, "XdndDrop"},
                                  {&m_finished, "XdndFinished"}, {&m_selection, "XdndSelection"},
                                  {&m_copy, "XdndActionCopy"}, {&m_uriList, "text/uri-list"}})
            *atom = XInternAtom(m_display, name, False);
    }
    void TearDown() override
    {
        // Also runs after a skipped SetUp, when there is neither a child nor a display. The test
        // on the pid matters: kill with -1 would signal every process the user may signal.
        if (m_child > 0) {
            kill(m_child, SIGTERM);
            // Collects the child's exit status, so that it does not stay behind as a zombie.
            waitpid(m_child, nullptr, 0);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Starts the program on a picture, and waits for its window.
    Window Start(const std::string& picture)
    {
        m_child = fork();
        if (m_child == 0) {
            execl(PYRELUX_PROGRAM, PYRELUX_PROGRAM, picture.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the test process.
            _exit(127);
        }
        Window found = 0;
        // Gives up after about five seconds, and found is then still 0, which the test reports.
        WaitFor([&] { return (found = FindAware(m_root)) != 0; });
        return found;
    }

    // A mapped window that takes drops: the program's.
    Window FindAware(Window under)
    {
        // Searches depth first from the given window. It has to go below the root's children
        // because a window manager may put the program's window inside a frame of its own.
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, under, &rootReturn, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable &&
                XGetWindowProperty(m_display, children[i], m_aware, 0, 1, False, AnyPropertyType, &type, &format,
                                   &items, &after, &data) == Success &&
                items > 0)
                found = children[i];
            // Xlib allocates the property data even when the window does not qualify, so it is
            // freed on either path.
            if (data)
                XFree(data);
            if (!found)
                found = FindAware(children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }

    // XDND messages carry the source window in the first of their five longs; the caller supplies
    // the other four.
    void Send(Window target, Atom message, long a, long b, long c, long d)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = message;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_source);
        event.xclient.data.l[1] = a;
        event.xclient.data.l[2] = b;
        event.xclient.data.l[3] = c;
        event.xclient.data.l[4] = d;
        XSendEvent(m_display, target, False, NoEventMask, &event);
        // XSendEvent only fills the output buffer. Without the flush the message could wait there
        // while the test sleeps.
        XFlush(m_display);
    }

    // Handles events for the source until `done` says so or five seconds pass.
    bool Serve(const std::string& uri, const std::function<bool(const XEvent&)>& done)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            while (XPending(m_display)) {
                XEvent event{};
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    XEvent reply{};
                    // The property starts as None, which tells the requestor that the conversion
                    // was refused. It is filled in only for text/uri-list, after the data has been
                    // stored.
                    reply.xselection = {SelectionNotify, 0, True, m_display, request.requestor, request.selection,
                                        request.target, None, request.time};
                    if (request.target == m_uriList) {
                        XChangeProperty(m_display, request.requestor, request.property, m_uriList, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                        reply.xselection.property = request.property;
                    }
                    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
                    XFlush(m_display);
                }
                // Asked about each event, including a selection request that has just been
                // answered.
                if (done(event))
                    return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Reads from the root window, so it sees what is really on the screen, other windows in front
    // included.
    std::uint32_t ScreenPixel(int x, int y)
    {
        XImage* image = XGetImage(m_display, m_root, x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read gives a value no 24-bit colour can equal, so a wait for a colour goes on.
        if (!image)
            return 0xFFFFFFFF;
        const auto pixel = std::uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return pixel;
    }

    // 500 tries with 10 ms between them, about five seconds plus the time the condition itself
    // takes.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Window m_source = 0;
    pid_t m_child = -1;
    Atom m_aware = 0, m_enter = 0, m_position = 0, m_status = 0, m_drop = 0, m_finished = 0, m_selection = 0,
         m_copy = 0, m_uriList = 0;
};

TEST_F(XdndDropTest, APngDroppedOnTheDialogIsLoaded)
{
    const std::string dir = testing_support::TempDir();
    const std::string first = dir + "/first.png", dropped = dir + "/dropped.png";
    WriteFlatPng(first, 40, 30, 0x101010);
    // The sizes make the probe work: (120, 80) lies outside a picture of 40 × 30 and inside one of
    // 160 × 100.
    WriteFlatPng(dropped, 160, 100, 0x2060A0);
    const Window target = Start(first);
    ASSERT_NE(target, 0u) << "the program's window did not appear";
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, target, m_root, 0, 0, &x, &y, &child);
    // The frame area starts at (8, 160) of the client: a point inside the dropped picture
    // only, which shows the dialog's face until then.
    const int probeX = x + 8 + 120, probeY = y + 160 + 80;
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(x + 8 + 5, y + 160 + 5) == 0x101010; }))
        << "the first picture was not shown";
    EXPECT_NE(ScreenPixel(probeX, probeY), 0x2060A0u);

    // The pointer is where the file is let go, as in a real drag.
    XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, probeX, probeY);
    // Taken before the first message, since a target may ask for the data as soon as the drag
    // enters.
    XSetSelectionOwner(m_display, m_selection, m_source, CurrentTime);
    // The top byte holds the protocol version, 5. The low bit is clear, so the types offered are
    // the three that follow, of which only the first is used.
    Send(target, m_enter, 5L << 24, long(m_uriList), 0, 0);
    // The root position is packed as x in the upper 16 bits and y in the lower: (500, 300) would
    // be 500 × 65,536 + 300 = 32,768,300.
    Send(target, m_position, 0, (long(probeX) << 16) | probeY, CurrentTime, long(m_copy));
    bool accepted = false;
    ASSERT_TRUE(Serve("", [&](const XEvent& e) {
        if (e.type != ClientMessage || e.xclient.message_type != m_status)
            return false;
        // Bit 0 of the status says whether the target would take a drop at this point. The drop is
        // sent only after a yes.
        accepted = (e.xclient.data.l[1] & 1) != 0;
        return true;
    })) << "no XdndStatus";
    ASSERT_TRUE(accepted);
    Send(target, m_drop, 0, CurrentTime, 0, 0);
    // Lines of a URI list end in CR LF. The program asks for the list while this loop runs, so the
    // selection must be served here until XdndFinished comes.
    EXPECT_TRUE(Serve("file://" + dropped + "\r\n", [&](const XEvent& e) {
        return e.type == ClientMessage && e.xclient.message_type == m_finished;
    })) << "no XdndFinished";
    // XdndFinished may arrive before the picture has been painted, so the pixel is waited for and
    // not read once.
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(probeX, probeY) == 0x2060A0; }))
        << "the dropped picture was not shown: " << std::hex << ScreenPixel(probeX, probeY);
}

} // namespace
