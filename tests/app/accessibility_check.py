#!/usr/bin/python3
"""The editor as a screen reader meets it: over the real AT-SPI bus, in a real X session.

    dbus-run-session -- accessibility_check.py VAROLUX CHECK...

CHECK is one of
  preview  the preview is a dock (role frame or window) in the main window whose lamp field has one child per lamp, named
           "Kanal n" (an RGB lamp "Kanal n–n+2") with its value (values) as its description;
  patch    a fixture added by keyboard through Geräte → Geräte verwalten …: its channels'
           column headers read both lines ("Kanal 1, Par / Rot"), and its lamp in the preview is
           named by the fixture and described by its colour ("#rrggbb");
  timeline "Ansicht → Zeitleiste" shows a list of the steps, each named "Schritt n, 1,5 s" with
           its hold and dim as its description, the current step the selected item; a click
           selects another, a drag of a step's right edge with the mouse (xdotool) lengthens
           its hold and Ctrl+Z takes the drag back;
  close    a client that has read 20 000 cells of a 1000 x 504 table, the table shrunk to one
           step, and the window closed: the program ends with 0 within a second (within
           VAROLUX_CLOSE_SECONDS, where set);
  music    music loaded through "Musik laden …": the preview's waveform is an image "Wellenform"
           described by the music's name and length.

Needs Xvfb, xprop, evilwm, xdotool, at-spi2-core and python3-pyatspi (scripts/deps.sh). Run it
inside its own session bus: the accessibility bus it starts belongs to that session only.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import time
import wave

import pyatspi

WAIT_SECONDS = 20
# A build with the sanitizers checks the whole heap for leaks as it ends; CTest gives it longer.
CLOSE_SECONDS = float(os.environ.get("VAROLUX_CLOSE_SECONDS", "1.0"))
RECORD_SIZE = 512
CHANNEL_OFFSET = 8
CELLS_READ = 20000


class CheckFailed(Exception):
    pass


def wait_for(what, condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        try:
            result = condition()
        except Exception:  # An object that is just going or coming is asked once more.
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise CheckFailed(f"{what}: not within {seconds} s")
        time.sleep(0.1)


def animation_file(folder, name, steps):
    """steps: per step a dict channel (from 1) -> value."""
    data = bytearray(RECORD_SIZE * len(steps))
    for i, channels in enumerate(steps):
        for channel, value in channels.items():
            data[i * RECORD_SIZE + CHANNEL_OFFSET + channel - 1] = value
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def timed_animation_file(folder, name, times):
    """times: per step (hold, dim) in tenths."""
    data = bytearray(RECORD_SIZE * len(times))
    for i, (hold, dim) in enumerate(times):
        struct.pack_into("<HH", data, i * RECORD_SIZE, hold, dim)
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


class Session:
    """An X server with a window manager, and the editor in it with accessibility on."""

    def __init__(self, program, arguments, folder):
        self.folder = folder
        self.children = []
        number = self.start_server()
        self.env = dict(os.environ, DISPLAY=":" + number, LC_ALL="C.UTF-8")
        self.children.append(subprocess.Popen(["evilwm", "-fn", "fixed"], env=self.env,
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
        # The registry comes up with the first client; the program finds the bus only if it is
        # there before it starts.
        pyatspi.Registry.getDesktop(0).childCount
        program_env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program_env.pop("LC_ALL")
        self.log = open(os.path.join(folder, "varolux.log"), "w+")
        self.program = subprocess.Popen([program] + arguments, env=program_env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.app = wait_for("the program on the accessibility bus", self.find_app)
        except CheckFailed as failure:
            raise CheckFailed(f"{failure} (process {self.program.pid}); the bus has "
                              f"{self.applications()}") from None

    def find_app(self):
        if self.program.poll() is not None:
            raise CheckFailed(f"the program ended with {self.program.returncode}: {self.output()}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.program.pid:
                return app if app.childCount > 0 else None
        return None

    def applications(self):
        """The applications on the bus with their process ids, for a failure's message."""
        try:
            desktop = pyatspi.Registry.getDesktop(0)
            found = []
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                found.append("?" if app is None else f"{app.name} ({app.get_process_id()})")
            return ", ".join(found) or "none"
        except Exception as error:  # The registry itself may be what went wrong.
            return f"no list ({error})"

    def output(self):
        self.log.seek(0)
        return self.log.read()[-2000:]

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool"] + list(arguments), env=self.env, check=True,
                              stdout=subprocess.PIPE, text=True).stdout

    def window(self, title):
        return wait_for(f"window \"{title}\"", lambda: self.xdotool(
            "search", "--onlyvisible", "--name", f"^{title}$").split()[0])

    def click(self, accessible):
        x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def start_server(self):
        """Starts Xvfb on a display number of its own, taken at random: sessions side by side
        would otherwise all take the lowest free one, and a server that ends as the next one
        starts on its number removes the new one's socket on its way out."""
        for _ in range(10):
            number = str(random.randrange(100, 30100))
            server = subprocess.Popen(
                ["Xvfb", ":" + number, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                 "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            env = dict(os.environ, DISPLAY=":" + number)
            deadline = time.monotonic() + 20
            while server.poll() is None and time.monotonic() < deadline:
                answered = subprocess.run(["xprop", "-root"], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL).returncode == 0
                if answered:
                    # What answered was this server, not another one on the number.
                    time.sleep(0.1)
                    if server.poll() is None:
                        self.children.append(server)
                        return number
                    break
                time.sleep(0.1)
            server.kill()
            server.wait()
        raise CheckFailed("Xvfb did not start")

    def close(self):
        for child in [self.program] + self.children[::-1]:
            if child.poll() is None:
                child.kill()
            child.wait()
        self.log.close()


def descendant(root, predicate, depth=12):
    if predicate(root):
        return root
    if depth == 0:
        return None
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            found = descendant(child, predicate, depth - 1)
            if found is not None:
                return found
    return None


# Qt gives a dock widget the role of a window.
DOCK_ROLES = (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW)


def named(role, name):
    return lambda a: a.getRole() == role and a.name == name


def lamps(field):
    return [(field.getChildAtIndex(i).name, field.getChildAtIndex(i).description)
            for i in range(field.childCount)]


def check_preview(program, folder):
    show = animation_file(folder, "show.dmx", [{1: 255, 3: 128, 7: 7}, {2: 9}, {4: 1}])
    session = Session(program, [show], folder)
    try:
        main = wait_for("the main window", lambda: descendant(
            session.app, named(pyatspi.ROLE_FRAME, "Varolux Version 1.02"), 1))
        entry = wait_for("menu entry Vorschau", lambda: descendant(
            main, named(pyatspi.ROLE_MENU_ITEM, "Vorschau")))
        entry.queryAction().doAction(0)
        preview = wait_for("the preview docked in the main window", lambda: descendant(
            main, lambda a: a.name == "Vorschau" and a.getRole() in DOCK_ROLES))
        field = wait_for("the lamp field", lambda: descendant(preview, lambda a: a.name == "Lampen"))
        single = [(f"Kanal {n}", str(v)) for n, v in enumerate([255, 0, 128, 0, 0, 0, 7], 1)]
        wait_for(f"the lamps {single}", lambda: lamps(field) == single, 5)
        print(f"lamps: {lamps(field)}")

        rgb = descendant(preview, named(pyatspi.ROLE_CHECK_BOX, "RGB"))
        rgb.queryAction().doAction(0)
        grouped = [("Kanal 1–3", "255, 0, 128"), ("Kanal 4–6", "0, 0, 0"), ("Kanal 7", "7")]
        wait_for(f"the RGB lamps {grouped}", lambda: lamps(field) == grouped, 5)
        print(f"RGB lamps: {lamps(field)}")
        lamp = field.getChildAtIndex(0)
        x, y, width, height = lamp.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if width <= 0 or height <= 0:
            raise CheckFailed(f"lamp \"{lamp.name}\" has no extent: {width} x {height}")
        print(f"preview: role {preview.getRoleName()}, lamp field with {field.childCount} lamps")
    finally:
        session.close()


def check_patch(program, folder):
    show = animation_file(folder, "show.dmx", [{1: 255, 2: 128, 7: 7}, {2: 9}])
    session = Session(program, [show], folder)
    try:
        main = wait_for("the main window", lambda: descendant(
            session.app, named(pyatspi.ROLE_FRAME, "Varolux Version 1.02"), 1))
        entry = wait_for("menu entry Geräte verwalten …", lambda: descendant(
            main, named(pyatspi.ROLE_MENU_ITEM, "Geräte verwalten …")))
        entry.queryAction().doAction(0)
        dialog = session.window("Geräte")
        session.xdotool("windowactivate", "--sync", dialog)
        session.xdotool("key", "--clearmodifiers", "alt+h")
        adding = session.window("Gerät hinzufügen")
        session.xdotool("windowactivate", "--sync", adding)
        search = wait_for("the search field", lambda: descendant(
            session.app, named(pyatspi.ROLE_TEXT, "Suche")))
        if not search.getState().contains(pyatspi.STATE_FOCUSED):
            raise CheckFailed("the search field does not have the keyboard")
        session.xdotool("type", "Dimmer + RGBW")
        for key in ["Tab", "Home", "Down", "Tab"]:
            session.xdotool("key", "--clearmodifiers", key)
        session.xdotool("key", "--clearmodifiers", "ctrl+a")
        session.xdotool("type", "Par")
        session.xdotool("key", "--clearmodifiers", "Return")
        table = wait_for("the grid", lambda: descendant(
            main, lambda a: a.getRole() == pyatspi.ROLE_TABLE and a.name != "Geräte"))
        cells = table.queryTable()

        def header(column):
            return cells.getColumnHeader(column).name

        expected = {2: "Kanal 1, Par / Dimmer", 3: "Kanal 2, Par / Rot", 6: "Kanal 5, Par / Weiß",
                    7: "Kanal 6"}
        wait_for(f"the column headers {expected}",
                 lambda: all(header(c) == name for c, name in expected.items()), 5)
        print(f"headers: {[header(c) for c in range(2, 8)]}")

        session.xdotool("key", "--clearmodifiers", "Escape")
        view = wait_for("menu entry Vorschau", lambda: descendant(
            main, named(pyatspi.ROLE_MENU_ITEM, "Vorschau")))
        view.queryAction().doAction(0)
        preview = wait_for("the preview docked in the main window", lambda: descendant(
            main, lambda a: a.name == "Vorschau" and a.getRole() in DOCK_ROLES))
        field = wait_for("the lamp field", lambda: descendant(preview, lambda a: a.name == "Lampen"))
        # Dimmer 255 over red 128: the red as it is; channels 6 and 7 plain lamps.
        shown = [("Par", "#800000"), ("Kanal 6", "0"), ("Kanal 7", "7")]
        wait_for(f"the lamps {shown}", lambda: lamps(field)[:3] == shown, 5)
        print(f"lamps: {lamps(field)}")
    finally:
        session.close()


def steps_of(timeline):
    return [(timeline.getChildAtIndex(i).name, timeline.getChildAtIndex(i).description)
            for i in range(timeline.childCount)]


def selected_steps(timeline):
    return [i + 1 for i in range(timeline.childCount)
            if timeline.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]


def check_timeline(program, folder):
    show = timed_animation_file(folder, "zeit.dmx", [(10, 5), (20, 0), (5, 5)])
    session = Session(program, [show], folder)
    try:
        main = wait_for("the main window", lambda: descendant(
            session.app, named(pyatspi.ROLE_FRAME, "Varolux Version 1.02"), 1))
        entry = wait_for("menu entry Zeitleiste", lambda: descendant(
            main, named(pyatspi.ROLE_MENU_ITEM, "Zeitleiste")))
        entry.queryAction().doAction(0)
        timeline = wait_for("the timeline as a list", lambda: descendant(
            main, named(pyatspi.ROLE_LIST, "Zeitleiste")))
        steps = [("Schritt 1, 1,5 s", "Haltezeit 1,0 s, Dimmzeit 0,5 s"),
                 ("Schritt 2, 2,0 s", "Haltezeit 2,0 s, Dimmzeit 0,0 s"),
                 ("Schritt 3, 1,0 s", "Haltezeit 0,5 s, Dimmzeit 0,5 s")]
        wait_for(f"the steps {steps}", lambda: steps_of(timeline) == steps, 5)
        wait_for("step 1 selected", lambda: selected_steps(timeline) == [1], 5)
        print(f"timeline: {steps_of(timeline)}")

        main_window = session.window("Varolux Version 1.02")
        session.xdotool("windowactivate", "--sync", main_window)
        session.click(timeline.getChildAtIndex(2))
        wait_for("step 3 selected after a click", lambda: selected_steps(timeline) == [3], 5)

        x, y, width, height = timeline.getChildAtIndex(0).queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS)
        edge, middle = x + width - 1, y + height // 2
        session.xdotool("mousemove", str(edge), str(middle), "mousedown", "1")
        for step in range(1, 6):
            session.xdotool("mousemove", str(edge + 10 * step), str(middle))
        session.xdotool("mouseup", "1")
        longer = wait_for("step 1 longer after the drag of its right edge", lambda: (
            lambda name: name if name != steps[0][0] else None)(timeline.getChildAtIndex(0).name),
            5)
        print(f"dragged: {longer}, {timeline.getChildAtIndex(0).description}")
        session.xdotool("key", "--clearmodifiers", "ctrl+z")
        wait_for("the drag undone", lambda: steps_of(timeline) == steps, 5)
    finally:
        session.close()


def check_close(program, folder):
    # 1000 steps, every channel up to 504 in use.
    full = animation_file(folder, "full.dmx", [{c: (s + c) % 255 + 1 for c in range(1, 505)}
                                               for s in range(1000)])
    session = Session(program, [full], folder)
    try:
        table = wait_for("the table of 1000 x 506 cells", lambda: descendant(
            session.app, lambda a: a.getRole() == pyatspi.ROLE_TABLE and
            a.queryTable().nRows == 1000 and a.queryTable().nColumns == 506))
        cells = table.queryTable()
        started = time.monotonic()
        columns = 500
        for i in range(CELLS_READ):
            cell = cells.getAccessibleAt(i // columns, i % columns)
            if i % 5000 == 0 and cell.name == "":
                raise CheckFailed(f"cell {i // columns}, {i % columns} has no text")
        print(f"read {CELLS_READ} cells in {time.monotonic() - started:.1f} s")

        steps = descendant(session.app, named(pyatspi.ROLE_TEXT, "Anzahl der Schritte"))
        main_window = session.window("Varolux Version 1.02")
        session.xdotool("windowactivate", "--sync", main_window)
        session.click(steps)
        session.xdotool("key", "--clearmodifiers", "ctrl+a")
        session.xdotool("type", "1")
        session.xdotool("key", "--clearmodifiers", "Tab")
        wait_for("the table shrunk to one step", lambda: cells.nRows == 1, 60)

        session.xdotool("windowactivate", "--sync", main_window)
        asked = time.monotonic()
        session.xdotool("key", "--clearmodifiers", "ctrl+alt+Escape")
        try:
            status = session.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the program still runs 30 s after its window was asked to close")
        took = time.monotonic() - asked
        print(f"closed after {took:.2f} s, exit {status}")
        if status != 0:
            raise CheckFailed(f"the program ended with {status}: {session.output()}")
        if took > CLOSE_SECONDS:
            raise CheckFailed(f"the program took {took:.2f} s to end, more than {CLOSE_SECONDS} s")
    finally:
        session.close()


def music_file(folder, name, seconds):
    path = os.path.join(folder, name)
    rate = 22050
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(
            struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
            for i in range(int(seconds * rate))))
    return path


def check_music(program, folder):
    song = music_file(folder, "lied.wav", 3.5)
    session = Session(program, [], folder)
    try:
        main = wait_for("the main window", lambda: descendant(
            session.app, named(pyatspi.ROLE_FRAME, "Varolux Version 1.02"), 1))
        wait_for("menu entry Musik laden …", lambda: descendant(
            main, named(pyatspi.ROLE_MENU_ITEM, "Musik laden …")))
        # The file dialog is modal: an action over the bus would wait for it to close.
        window = session.window("Varolux Version 1.02")
        session.xdotool("windowactivate", "--sync", window)
        session.xdotool("key", "alt+m")
        time.sleep(0.5)
        session.xdotool("key", "Return")
        session.window("Musik laden")
        time.sleep(0.5)
        session.xdotool("type", "--delay", "20", song)
        session.xdotool("key", "Return")
        entry = wait_for("menu entry Vorschau", lambda: descendant(
            main, named(pyatspi.ROLE_MENU_ITEM, "Vorschau")))
        entry.queryAction().doAction(0)
        preview = wait_for("the preview", lambda: descendant(
            main, lambda a: a.name == "Vorschau" and a.getRole() in DOCK_ROLES))
        image = wait_for("the waveform as an image", lambda: descendant(
            preview, named(pyatspi.ROLE_IMAGE, "Wellenform")))
        wait_for("the waveform described by the music",
                 lambda: image.description == "lied.wav, 0:03,5", 10)
        print(f"waveform: role {image.getRoleName()}, \"{image.name}\", \"{image.description}\"")
    finally:
        session.close()


CHECKS = {"preview": check_preview, "patch": check_patch, "timeline": check_timeline,
          "music": check_music, "close": check_close}


def main():
    if len(sys.argv) < 3 or any(name not in CHECKS for name in sys.argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    program = sys.argv[1]
    failed = False
    for name in sys.argv[2:]:
        with tempfile.TemporaryDirectory() as folder:
            try:
                CHECKS[name](program, folder)
                print(f"{name}: ok")
            except CheckFailed as failure:
                print(f"ACCESSIBILITY FAIL ({name}): {failure}", file=sys.stderr)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
