#!/usr/bin/python3
"""The browser build in a real browser: headless Chromium driven over its DevTools protocol.

Serves build/web on 127.0.0.1, loads the page at a phone size and a tablet size with a fresh
browser profile each, and checks through real touch and mouse events: the first frame, the
"Tap to play" start screen and the audio it starts, the settings slider, the Animals button, a
tapped animal zoomed in with its name, a reload with the stored music volume read back from the
browser's storage, and no error line. Screenshots go to OUT (pixel probes check them).

Usage: tests/web/test_web.py WEB_DIR OUT_DIR
"""
import base64
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket
from PIL import Image

WEB_DIR, OUT_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
# name, CSS size, device pixel ratio, the browser's languages, the game's language, the cow's name
SIZES = [("phone", 844, 390, 3.0, "es-ES,es", "es", "Vaca"), ("tablet", 1024, 768, 1.0, "en-US,en", "en", "Cow")]
LOCALES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "locales", "locales.tsv")


class Failure(Exception):
    pass


def serve(folder):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                              **{".wasm": "application/wasm", ".data": "application/octet-stream"})

        def log_message(self, *args):
            pass

    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """One headless Chromium with a fresh profile, and a DevTools session on its page."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="brindle-chromium-")
        args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-default-browser-check", "--autoplay-policy=user-gesture-required",
                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                "--user-data-dir=" + self.profile, "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None or time.time() > deadline:
                raise Failure("Chromium did not open its DevTools port")
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        self.next_id = 0
        self.console = []  # (level, text)
        self.call("Runtime.enable")
        self.call("Page.enable")

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def _event(self, msg):
        if msg.get("method") == "Runtime.consoleAPICalled":
            p = msg["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
            self.console.append((p["type"], text))
        elif msg.get("method") == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append(("exception", d.get("exception", {}).get("description", d.get("text", ""))))

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise Failure(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._event(msg)

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise Failure(f"{expression}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r["result"].get("value")

    def pump(self, seconds):
        """Lets the page run, collecting its console lines."""
        end = time.time() + seconds
        while time.time() < end:
            self.ws.settimeout(max(0.01, end - time.time()))
            try:
                self._event(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
        self.ws.settimeout(30)

    def state(self):
        return self.eval("typeof Module !== 'undefined' && Module.calledRun ? "
                         "JSON.parse(UTF8ToString(Module._brindle_state())) : null")

    def wait_for(self, what, check, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            try:
                value = check()
            except Failure as e:
                # While the page navigates, an evaluation may land in the page that is going away.
                if "navigated or closed" not in str(e) and "context" not in str(e):
                    raise
                value = None
            if value:
                return value
            self.pump(0.1)
        lines = "; ".join(f"{level}: {text}" for level, text in self.console[-8:])
        raise Failure(f"timed out waiting for {what}; state {self.state()}; console: {lines}")

    def locate(self, path):
        found = self.eval(f"UTF8ToString(Module.ccall('brindle_locate', 'number', ['string'], [{json.dumps(path)}]))")
        if not found:
            raise Failure(f"no active object to touch at {path}")
        return json.loads(found)

    def touch(self, x, y):
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.pump(0.1)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        self.pump(0.1)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def text(self, path):
        return self.eval(f"UTF8ToString(Module.ccall('brindle_text', 'number', ['string'], [{json.dumps(path)}]))")

    def screenshot(self, path):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        with open(path, "wb") as f:
            f.write(data)
        return Image.open(io.BytesIO(data)).convert("RGB")


def gate_numbers(lang):
    """The gate's numbers as the locale table writes them in this language: {digits: words}."""
    with open(LOCALES, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    col = rows[0].index(lang)
    prefix = "parent_gate_number_"
    return {r[0][len(prefix):]: r[col] for r in rows[1:] if r[0].startswith(prefix) and len(r) > col}


def answer_gate(browser, lang):
    """Taps the button with the number the gate for grown-ups asks for in words."""
    question = browser.text("/Canvas/Dialogs/Gate/Text")
    asked = [(len(words), digits) for digits, words in gate_numbers(lang).items() if words and words in question]
    if not asked:
        raise Failure(f"the gate asks {question!r}, which names none of the table's numbers")
    digits = max(asked)[1]
    for b in range(3):
        if browser.text(f"/Canvas/Dialogs/Gate/Choice{b}/Label") == digits:
            browser.touch(*browser.locate(f"/Canvas/Dialogs/Gate/Choice{b}"))
            return
    raise Failure(f"no gate button shows {digits} for {question!r}")


def differing(a, b, step=8):
    """Share of sampled pixels that differ clearly between two same-sized images."""
    n = d = 0
    for y in range(0, a.height, step):
        for x in range(0, a.width, step):
            n += 1
            d += sum(abs(p - q) for p, q in zip(a.getpixel((x, y)), b.getpixel((x, y)))) > 60
    return d / n


def whitish_near(img, fx, fy, radius=0.03):
    """Some pixel near this point (fractions of the size, y from the top) is white card."""
    cx, cy, r = int(img.width * fx), int(img.height * fy), int(min(img.size) * radius)
    for y in range(max(0, cy - r), min(img.height, cy + r), 2):
        for x in range(max(0, cx - r), min(img.width, cx + r), 2):
            if min(img.getpixel((x, y))) > 225:
                return True
    return False


def run_size(url, name, width, height, ratio, languages, lang, cow, report):
    browser = Browser()
    shots = lambda n: os.path.join(OUT_DIR, f"{name}_{n}.png")
    try:
        browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=ratio, mobile=name == "phone")
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        agent = browser.call("Browser.getVersion")["userAgent"]
        browser.call("Emulation.setUserAgentOverride", userAgent=agent, acceptLanguage=languages)
        loaded = time.time()
        browser.call("Page.navigate", url=url)
        first = browser.wait_for("the first frame", lambda: (s := browser.state()) and s["frames"] > 0 and s)
        timing = browser.eval("performance.now()")
        report[name] = {"first_frame_ms": first["firstFrameMs"], "renderer": first["renderer"],
                        "wall_to_first_frame_s": round(time.time() - loaded, 2)}
        canvas = browser.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        if canvas != [round(width * ratio), round(height * ratio)]:
            raise Failure(f"canvas is {canvas}, the window {width}x{height} at ratio {ratio}")
        if not browser.eval("!document.getElementById('start').classList.contains('hidden')"):
            raise Failure("no start screen before the first touch")
        browser.pump(0.5)
        start = browser.screenshot(shots("0_start"))

        # The first touch: audio starts, the start screen goes, the menu is touchable.
        browser.touch(width / 2, height / 2)
        browser.wait_for("the start screen to go",
                         lambda: browser.eval("document.getElementById('start').classList.contains('hidden')"), 5)
        audio = browser.wait_for("the audio to run", lambda: browser.eval(
            "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running'"), 5)
        browser.pump(0.5)
        menu = browser.screenshot(shots("1_menu"))
        if differing(start, menu) < 0.3:
            raise Failure("the menu looks the same with and without the start screen")

        # Settings, behind the gate for grown-ups: the music slider touched in its middle stores -12 dB.
        browser.touch(*browser.locate("/Canvas/SettingsButton"))
        browser.pump(0.5)
        answer_gate(browser, lang)
        browser.pump(0.6)
        synced = browser.eval("Module.brindlePrefsSynced || 0")
        browser.touch(*browser.locate("/Canvas/Settings/MusicSlider"))
        browser.pump(0.3)
        browser.touch(*browser.locate("/Canvas/Settings/CloseButton"))
        browser.pump(0.6)

        # Animals, by touch (leaving the menu stores the settings); an animal, by mouse.
        browser.touch(*browser.locate("/Canvas/AnimalsButton"))
        browser.wait_for("the Animals scene", lambda: browser.state()["scene"] == "SCENE_ANIMALS", 20)
        browser.wait_for("the settings to reach the browser's storage",
                         lambda: browser.eval(f"(Module.brindlePrefsSynced || 0) > {synced} && !Module.brindlePrefsSyncing"), 10)
        browser.pump(1.0)
        meadow = browser.screenshot(shots("2_meadow"))
        browser.click(*browser.locate("/Animals/Cow"))
        browser.pump(2.45)
        zoomed = browser.screenshot(shots("3_cow"))
        if browser.text("/Canvas/Caption/Label") != cow:
            raise Failure(f"the caption says {browser.text('/Canvas/Caption/Label')!r}, not {cow!r}")
        if differing(meadow, zoomed) < 0.5:
            raise Failure("the tapped cow is not zoomed in")
        if not whitish_near(zoomed, 0.5, 0.85, 0.1):
            raise Failure("no name caption under the zoomed cow")
        # The canvas follows the window: a narrower window, a smaller drawing buffer.
        narrower = width * 3 // 4
        browser.call("Emulation.setDeviceMetricsOverride", width=narrower, height=height,
                     deviceScaleFactor=ratio, mobile=name == "phone")
        expected = [round(narrower * ratio), round(height * ratio)]
        browser.wait_for(f"the canvas to follow the window to {expected}", lambda: browser.eval(
            "[document.getElementById('canvas').width, document.getElementById('canvas').height]") == expected, 5)
        state = browser.state()
        if state["errors"]:
            raise Failure(f"{state['errors']} error lines, the last: {state['lastError']}")

        # A reload reads the stored settings back from the browser's storage.
        browser.eval("window.brindleBeforeReload = true")
        browser.call("Page.reload")
        browser.wait_for("the first frame after the reload", lambda: browser.eval("!window.brindleBeforeReload") and
                         (s := browser.state()) and s["frames"] > 0)
        stored = browser.eval("FS.readFile('/prefs/prefs.json', {encoding: 'utf8'})")
        if '{\\"key\\":1,\\"value\\":-12}' not in stored:
            raise Failure(f"the music volume did not survive the reload: {stored}")
        errors = [t for level, t in browser.console if level in ("error", "exception") or "[Error]" in t]
        if errors:
            raise Failure("error lines in the console: " + "; ".join(errors[:5]))
        report[name]["audio"] = bool(audio)
    finally:
        browser.close()


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    server = serve(WEB_DIR)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    passed = failed = 0
    report = {}
    for name, width, height, ratio, languages, lang, cow in SIZES:
        try:
            run_size(url, name, width, height, ratio, languages, lang, cow, report)
            passed += 1
            print(f"web: {name} {width}x{height} at {ratio}x passed: {report.get(name)}")
        except Failure as e:
            failed += 1
            print(f"web: {name} {width}x{height} at {ratio}x FAILED: {e}")
    server.shutdown()
    sizes = {f: os.path.getsize(os.path.join(WEB_DIR, f)) for f in ("index.wasm", "index.js", "index.data", "index.html")}
    print("web: download sizes " + ", ".join(f"{f} {n / 1024:.0f} KiB" for f, n in sizes.items()))
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
