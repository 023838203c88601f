#!/usr/bin/python3
"""The real program on a real desktop: its own Xvfb with openbox, pyrelux started in the
samples folder as a person starts it, driven through XTest (pointer moves as a mouse makes
them, and warps as remote desktops and xdotool make them), checked through what the X
server and the window manager see.

Exit 0 when every check holds, 1 when one fails, 77 (skipped) when Xvfb, openbox or
python3-xlib is missing. Screenshots and the program's output go to --output."""

import argparse
import os
import select
import subprocess
import sys
import time

try:
    from Xlib import X, XK, Xatom, display as xdisplay
    from Xlib.error import XError
    from Xlib.ext import xtest
except ImportError:
    print("skipped: python3-xlib is not installed")
    sys.exit(77)

SKIP = 77
SCREEN = (1280, 1024)

# The main dialog's layout in dialog units (x, y, width, height), as its template has it.
BMP = (4, 0, 34, 21)
MASKED = (38, 0, 34, 21)
MASK = (72, 0, 34, 21)
STRIP = (14, 57, 67, 10)
PRECISION_EDIT = (46, 31, 35, 14)
FRAME_ORIGIN = (8, 160)  # pixels: where frames and previews are drawn
FRAME_PROBE = (500, 180)  # the part of the frame area the checks compare, inside the dialog
THIRDS = ("Hot", "Cold", "Background")
CYCLES = 200


def mul_div(value, multiplier, divisor):
    return (value * multiplier + divisor // 2) // divisor


def dialog_rect(units):
    x, y, w, h = units
    left, top = mul_div(x, 6, 4), mul_div(y, 13, 8)
    return left, top, mul_div(w, 6, 4), mul_div(h, 13, 8)


def centre(units):
    left, top, w, h = dialog_rect(units)
    return left + w // 2, top + h // 2


class Failures:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, condition, what):
        if condition:
            self.passed += 1
            print("ok   " + what, flush=True)
        else:
            self.failed.append(what)
            print("FAIL " + what, flush=True)
        return condition


class Desktop:
    """One X server with a window manager, and a connection that drives and watches it."""

    def __init__(self, output, screen=SCREEN):
        self.output = output
        self.processes = []
        read_end, write_end = os.pipe()
        self.xvfb = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen,
                                "-nolisten", "tcp"], "xvfb.log", pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name, SDL_VIDEODRIVER="x11")
        for variable in ("WAYLAND_DISPLAY", "GDK_SCALE", "PYRELUX_SCALE", "XAUTHORITY"):
            self.env.pop(variable, None)
        self.d = xdisplay.Display(self.name)
        self.root = self.d.screen().root
        self.atom = lambda name: self.d.intern_atom(name)
        self.start(["openbox", "--sm-disable"], "openbox.log")
        self.wait(lambda: self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType),
                  30, "openbox to manage the screen")

    def start(self, command, log, cwd=None, env=None, pass_fds=()):
        out = open(os.path.join(self.output, log), "wb")
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   cwd=cwd, env=env or getattr(self, "env", None), pass_fds=pass_fds)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    @staticmethod
    def wait(predicate, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            time.sleep(0.002)
        raise TimeoutError("waited %ss for %s" % (seconds, what))

    # What the window manager knows.
    def clients(self):
        prop = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        return [self.d.create_resource_object("window", w) for w in (prop.value if prop else [])]

    def title(self, window):
        try:
            prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            if prop:
                return prop.value.decode("utf-8", "replace")
            name = window.get_wm_name()
            return name if isinstance(name, str) else ""
        except XError:
            return ""

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except XError:
            return False

    def find(self, predicate, seconds=10, what="a window"):
        """A managed window whose title matches, once it is on the screen: the window manager
        lists a window before it maps it, and a click meanwhile lands on the root."""
        def match():
            for window in self.clients():
                if predicate(self.title(window)) and self.viewable(window):
                    return window
            return None
        return self.wait(match, seconds, what)

    def gone(self, window, seconds=10, what="a window to close"):
        self.wait(lambda: window.id not in [w.id for w in self.clients()], seconds, what)

    def wm_state(self, window):
        """1 normal, 3 iconic, as the window manager says."""
        prop = window.get_full_property(self.atom("WM_STATE"), self.atom("WM_STATE"))
        return prop.value[0] if prop and len(prop.value) else 0

    def origin(self, window):
        reply = self.root.translate_coords(window, 0, 0)
        return reply.x, reply.y

    def size(self, window):
        geometry = window.get_geometry()
        return geometry.width, geometry.height

    # Input.
    def move(self, x, y):
        """As a mouse moves the pointer: device motion through XTest."""
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def warp(self, x, y):
        """As xdotool or a remote desktop puts the pointer somewhere: no device moves."""
        self.root.warp_pointer(x, y)
        self.d.sync()

    def click(self, button=1):
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def key(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def type(self, text):
        names = {".": "period", "-": "minus", "/": "slash"}
        for character in text:
            self.key(names.get(character, character))

    # Window manager requests, as a task bar makes them.
    def client_message(self, window, type_name, data):
        from Xlib.protocol import event
        message = event.ClientMessage(window=window, client_type=self.atom(type_name), data=(32, data + [0] * (5 - len(data))))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()

    def minimise(self, window):
        self.client_message(window, "WM_CHANGE_STATE", [3])  # IconicState

    def activate(self, window):
        self.client_message(window, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])

    # The X primary selection, as another program asks for it and offers it.
    def read_primary(self, seconds=5):
        window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        prop = self.atom("PYRELUX_TEST_SELECTION")
        window.convert_selection(self.atom("PRIMARY"), self.atom("UTF8_STRING"), prop, X.CurrentTime)
        self.d.flush()
        text = None
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and text is None:
            if not self.d.pending_events():
                time.sleep(0.002)
                continue
            event = self.d.next_event()
            if event.type == X.SelectionNotify and event.requestor == window:
                value = window.get_full_property(prop, X.AnyPropertyType) if event.property else None
                text = value.value.decode("utf-8", "replace") if value else ""
        window.destroy()
        return text

    def own_primary(self):
        window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        window.set_selection_owner(self.atom("PRIMARY"), X.CurrentTime)
        self.d.flush()
        return window

    def serve_primary(self, owner, text, seconds=5):
        """Answers the first request for the selection owner holds; False when none came."""
        from Xlib.protocol import event as xevent
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                time.sleep(0.002)
                continue
            request = self.d.next_event()
            if request.type != X.SelectionRequest or request.owner != owner:
                continue
            request.requestor.change_property(request.property, self.atom("UTF8_STRING"), 8, text.encode())
            request.requestor.send_event(xevent.SelectionNotify(time=request.time, requestor=request.requestor,
                                                                selection=request.selection, target=request.target,
                                                                property=request.property))
            self.d.flush()
            return True
        return False

    def pixels(self, x, y, w, h):
        try:
            return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        except XError as error:
            raise RuntimeError("cannot read the screen at %d,%d %dx%d: %s" % (x, y, w, h, error))

    def screenshot(self, name):
        path = os.path.join(self.output, name)
        subprocess.run(["import", "-display", self.name, "-window", "root", path], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def cpu_seconds(pid):
    """Processor time of all the process's threads so far, to the nanosecond."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total / 1e9


def cpu_seconds_over(pid, seconds):
    start = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - start


class Program:
    """One run of pyrelux on the desktop, in the samples folder."""

    def __init__(self, desktop, args, log):
        self.desktop = desktop
        self.log = os.path.join(args.output, log)
        self.process = desktop.start([args.program], log, cwd=args.samples)
        self.scale = 1

    def open_picture(self, name):
        dialog = self.desktop.find(lambda t: t == "Open Image", 20, '"Open Image"')
        self.desktop.wait(lambda: self.focused() == dialog.id, 10, '"Open Image" to take the keyboard')
        self.desktop.type(name)
        self.desktop.key("Return")
        self.desktop.gone(dialog, 10, '"Open Image" to close')
        self.main_window()  # on the screen again, or for the first time

    def focused(self):
        window = self.desktop.d.get_input_focus().focus
        return window.id if hasattr(window, "id") else 0

    def main_window(self):
        return self.desktop.find(lambda t: t.startswith("Pyrelux"), 20, "the main dialog")

    def at(self, units_or_point):
        """Screen position of a point of the main dialog (dialog units rectangle: its centre)."""
        point = centre(units_or_point) if len(units_or_point) == 4 else units_or_point
        x, y = self.desktop.origin(self.main_window())
        return x + point[0] * self.scale, y + point[1] * self.scale

    def title(self):
        return self.desktop.title(self.main_window())

    def frame(self):
        x, y = self.at(FRAME_ORIGIN)
        return self.desktop.pixels(x, y, FRAME_PROBE[0] * self.scale, FRAME_PROBE[1] * self.scale)

    def alive(self):
        return self.process.poll() is None

    def output(self):
        with open(self.log, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def stop(self):
        if not self.alive():
            print("the program ended with %s; its output:\n%s" % (self.process.returncode, self.output()), flush=True)
        if self.alive():
            self.process.terminate()
            self.process.wait(10)


def settles(desktop, predicate, seconds=5):
    try:
        desktop.wait(predicate, seconds, "")
        return True
    except TimeoutError:
        return False


def check_hover(program, failures):
    desktop = program.desktop
    outside = (5, 5)  # no window there
    previews = {}
    for name, button in (("BMP", BMP), ("Mask", MASK), ("Masked (Burning)", MASKED)):
        for how, put in (("moved", desktop.move), ("warped", desktop.warp)):
            desktop.move(*outside)
            failures.check(settles(desktop, lambda: "FPS(" in program.title()),
                           "the flame burns with the pointer away (%s)" % program.title())
            put(*program.at(button))
            failures.check(settles(desktop, lambda: program.title() == "Pyrelux"),
                           "%s pointer on %s: the title is \"Pyrelux\" (%s)" % (how, name, program.title()))
            first = program.frame()
            time.sleep(0.15)
            failures.check(program.frame() == first, "%s pointer on %s: the preview stands still" % (how, name))
            previews[(name, how)] = first
    for name in ("BMP", "Mask", "Masked (Burning)"):
        failures.check(previews[(name, "moved")] == previews[(name, "warped")],
                       "the %s preview is the same for a moved and a warped pointer" % name)
    failures.check(len({previews[(n, "moved")] for n in ("BMP", "Mask", "Masked (Burning)")}) == 3,
                   "the three previews differ")
    desktop.warp(*outside)
    failures.check(settles(desktop, lambda: "FPS(" in program.title()),
                   "after a warp away the title shows the frame rate again (%s)" % program.title())
    first = program.frame()
    failures.check(settles(desktop, lambda: program.frame() != first), "after a warp away the flame goes on")


def check_placement(program, failures):
    """The main dialog has no place of its own: no position hint, so the window manager places it."""
    from Xlib import Xutil
    hints = program.main_window().get_wm_normal_hints()
    failures.check(hints is not None and not (hints.flags & (Xutil.USPosition | Xutil.PPosition)),
                   "the main dialog asks for no position of its own (hint flags %s)"
                   % (hex(hints.flags) if hints else "none"))


def check_choice_by_click(program, failures):
    """A click on "BMP", the picture chosen with the pointer warped away: no frozen preview."""
    desktop = program.desktop
    desktop.move(*program.at(BMP))
    desktop.click()
    dialog = desktop.find(lambda t: t == "Open Image", 10, '"Open Image" after a click on "BMP"')
    main = program.main_window()
    places = {}

    def centred():
        # Read again until the window manager has framed and placed the new window: on a
        # slow run the first reading can come before it has.
        places["dialog"] = desktop.origin(dialog) + desktop.size(dialog)
        places["main"] = desktop.origin(main) + desktop.size(main)
        x, y, w, h = places["dialog"]
        mx, my, mw, mh = places["main"]
        return abs((x + w // 2) - (mx + mw // 2)) <= 1 and abs((y + h // 2) - (my + mh // 2)) <= 1

    failures.check(settles(desktop, centred, 3),
                   '"Open Image" opens over the middle of the main dialog (%d,%d %dx%d over %d,%d %dx%d)'
                   % (places["dialog"] + places["main"]))
    x, y, w, h = places["dialog"]
    desktop.warp(x + w // 2, y + h // 2)
    program.open_picture("pyrelux.bmp")
    failures.check(settles(desktop, lambda: "FPS(" in program.title()),
                   "after choosing a picture the flame burns on (%s)" % program.title())


def check_thirds(program, failures):
    desktop = program.desktop
    left, top, width, height = dialog_rect(STRIP)
    for index, name in enumerate(THIRDS):
        desktop.move(*program.at((left + width * (2 * index + 1) // 6, top + height // 2)))
        desktop.click()
        try:
            dialog = desktop.find(lambda t: t.startswith("Color"), 10, "the colour dialog")
            failures.check(settles(desktop, lambda: desktop.title(dialog) == "Color - " + name),
                           "the strip's third %d picks %s (%s)" % (index + 1, name, desktop.title(dialog)))
            desktop.key("Escape")
            desktop.gone(dialog)
        except TimeoutError as error:
            failures.check(False, "the strip's third %d opens the colour dialog: %s" % (index + 1, error))


def check_minimise(program, failures):
    desktop = program.desktop
    # The large picture: the more a frame costs, the plainer the difference.
    desktop.move(*program.at(BMP))
    desktop.click()
    program.open_picture("pyrelux-640.bmp")
    window = program.main_window()
    place = desktop.origin(window)
    desktop.warp(5, 5)
    visible = cpu_seconds_over(program.process.pid, 2.0)
    desktop.minimise(window)
    failures.check(settles(desktop, lambda: desktop.wm_state(window) == 3), "the window manager iconifies the dialog")
    time.sleep(0.3)
    hidden = cpu_seconds_over(program.process.pid, 2.0)
    print("processor time over 2 s: visible %.3f s, minimised %.3f s" % (visible, hidden), flush=True)
    # The process's own times, not the wall clock: a busy machine slows both alike, and the
    # bound leaves room for the frame timer's wake-ups.
    failures.check(visible >= 0.05, "the visible dialog burns (%.3f s of processor time in 2 s)" % visible)
    failures.check(hidden < visible / 10, "minimised, next to no processor time (%.3f s against %.3f s)"
                   % (hidden, visible))
    desktop.activate(window)
    # The window manager animates the way back: the window is in place once it stops.
    failures.check(settles(desktop, lambda: desktop.wm_state(window) == 1 and desktop.viewable(window)
                           and desktop.origin(window) == place), "the dialog is restored in its place")
    failures.check(settles(desktop, lambda: "FPS(" in program.title()), "restored, the title shows the frame rate")
    first = program.frame()
    failures.check(settles(desktop, lambda: program.frame() != first), "restored, the flame burns on")


def check_primary_selection(program, failures):
    desktop = program.desktop
    desktop.move(*program.at(PRECISION_EDIT))
    desktop.click()
    desktop.click()  # a double click selects the word
    failures.check(settles(desktop, lambda: desktop.read_primary() == "80"),
                   "a double click on the precision offers \"80\" as the primary selection (%s)"
                   % desktop.read_primary())
    owner = desktop.own_primary()
    left, top, width, height = dialog_rect(PRECISION_EDIT)
    desktop.move(*program.at((left + 3, top + height // 2)))
    desktop.click(2)
    failures.check(desktop.serve_primary(owner, "1"), "a middle click on the precision asks for the primary selection")
    owner.destroy()
    desktop.move(*program.at(PRECISION_EDIT))
    desktop.click()
    desktop.click()
    failures.check(settles(desktop, lambda: desktop.read_primary() == "180"),
                   "the middle click pasted \"1\" before the precision's \"80\" (%s)" % desktop.read_primary())


def check_icon(program, failures):
    prop = program.main_window().get_full_property(program.desktop.atom("_NET_WM_ICON"), Xatom.CARDINAL)
    values = list(prop.value) if prop else []
    # The program's flame comes in 32 and 16 pixels; the 32 is the one it hands over.
    failures.check(len(values) >= 2 + 32 * 32 and values[0] == 32 and values[1] == 32
                   and any(values[2:2 + 32 * 32]),
                   "_NET_WM_ICON holds the program's 32-pixel icon (%s)"
                   % ("%dx%d" % (values[0], values[1]) if len(values) > 2 else "none"))


def check_cycles(program, failures):
    desktop = program.desktop
    started = time.monotonic()
    left, top, width, height = dialog_rect(STRIP)
    # Two points of the middle third, far enough apart that two quick clicks are no double
    # click (which a static reports as such, not as a click).
    strip = [(left + width // 2 + dx, top + height // 2) for dx in (-6, 6)]
    for kind, where, title in (("Open Image", [centre(BMP)], "Open Image"), ("colour", strip, "Color")):
        done = 0
        try:
            for cycle in range(CYCLES):
                desktop.move(*program.at(where[cycle % len(where)]))
                desktop.click()
                dialog = desktop.find(lambda t: t.startswith(title), 10, "the %s dialog" % kind)
                desktop.key("Escape")
                desktop.gone(dialog)
                done += 1
        except TimeoutError as error:
            print("cycle %d of %s: %s" % (done + 1, kind, error), flush=True)
        failures.check(done == CYCLES, "%d of %d open/close cycles of the %s dialog" % (done, CYCLES, kind))
    print("cycles took %.1f s" % (time.monotonic() - started), flush=True)
    failures.check(program.alive(), "the program is alive after the cycles")
    output = program.output()
    failures.check("X Error" not in output and "BadWindow" not in output and "BadMatch" not in output,
                   "no X error in the program's output")


def run_at_scale_one(desktop, args, failures):
    program = Program(desktop, args, "pyrelux.log")
    try:
        dialog = desktop.find(lambda t: t == "Open Image", 60, '"Open Image" at the start')
        open_size = desktop.size(dialog)
        program.open_picture("pyrelux.bmp")
        main = program.main_window()
        main_size = desktop.size(main)
        failures.check(settles(desktop, lambda: "FPS(" in program.title()), "the flame burns after the start")
        check_icon(program, failures)
        check_placement(program, failures)
        # A mask, so that the "Mask" preview has something to show.
        desktop.move(*program.at(MASK))
        desktop.click()
        program.open_picture("pyrelux-mask.bmp")
        desktop.warp(5, 5)
        time.sleep(0.5)
        desktop.screenshot("main-scale-1.png")
        check_hover(program, failures)
        check_choice_by_click(program, failures)
        check_thirds(program, failures)
        check_primary_selection(program, failures)
        check_minimise(program, failures)
        check_cycles(program, failures)
        return open_size, main_size
    finally:
        program.stop()


def run_at_scale_two(desktop, args, failures, sizes):
    # The desktop asks for twice the pixels, as a settings daemon does on a high-DPI screen.
    desktop.root.change_property(desktop.atom("RESOURCE_MANAGER"), Xatom.STRING, 8, b"Xft.dpi:\t192\n")
    desktop.d.sync()
    program = Program(desktop, args, "pyrelux-scale-2.log")
    program.scale = 2
    try:
        dialog = desktop.find(lambda t: t == "Open Image", 60, '"Open Image" at scale 2')
        want = tuple(2 * v for v in sizes[0])
        failures.check(desktop.size(dialog) == want, '"Open Image" at scale 2 is %s, twice %s'
                       % (desktop.size(dialog), sizes[0]))
        program.open_picture("pyrelux.bmp")
        want = tuple(2 * v for v in sizes[1])
        failures.check(desktop.size(program.main_window()) == want, "the main dialog at scale 2 is %s, twice %s"
                       % (desktop.size(program.main_window()), sizes[1]))
        desktop.warp(5, 5)
        time.sleep(0.5)
        desktop.screenshot("main-scale-2.png")
        desktop.move(*program.at(MASK))
        desktop.click()
        try:
            dialog = desktop.find(lambda t: t == "Open Image", 10, '"Open Image" from "Mask"')
            failures.check(True, 'at scale 2 a click on "Mask" opens "Open Image"')
            desktop.key("Escape")
            desktop.gone(dialog)
        except TimeoutError:
            failures.check(False, 'at scale 2 a click on "Mask" opens "Open Image"')
        failures.check(program.alive(), "the program is alive at scale 2")
    finally:
        program.stop()
        desktop.root.delete_property(desktop.atom("RESOURCE_MANAGER"))
        desktop.d.sync()


def check_server_going_away(desktop, args, failures):
    """The X server ends (the session ends) while the flame burns: the program ends too."""
    program = Program(desktop, args, "pyrelux-server-gone.log")
    program.open_picture("pyrelux.bmp")
    desktop.xvfb.terminate()
    try:
        program.process.wait(15)
    except subprocess.TimeoutExpired:
        pass
    failures.check(not program.alive(), "when the X server goes, the program ends (%s)"
                   % ("still running" if program.alive() else "exit %s" % program.process.returncode))
    program.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    for tool in ("Xvfb", "openbox"):
        if not any(os.access(os.path.join(p, tool), os.X_OK) for p in os.environ.get("PATH", "").split(":")):
            print("skipped: %s is not installed" % tool)
            return SKIP
    failures = Failures()
    desktop = Desktop(args.output)
    try:
        sizes = run_at_scale_one(desktop, args, failures)
        run_at_scale_two(desktop, args, failures, sizes)
        check_server_going_away(desktop, args, failures)
    except (TimeoutError, RuntimeError, XError) as error:
        failures.check(False, "the run went through: %s" % error)
    finally:
        desktop.close()
    print("screenshots and logs: " + args.output)
    print("%d passed, %d failed" % (failures.passed, len(failures.failed)))
    return 1 if failures.failed else 0


if __name__ == "__main__":
    sys.exit(main())
