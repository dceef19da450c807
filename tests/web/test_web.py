#!/usr/bin/python3
"""The browser build in a real browser: headless Chromium driven over its DevTools protocol.

Serves build/web on 127.0.0.1, loads the page at a phone size and a tablet size with a fresh
browser profile each, and checks through real touch and mouse events: the first frame, the
"Tap to play" start screen and the audio it starts, the settings slider, the Animals button, a
tapped animal zoomed in with its name, a reload with the stored music volume read back from the
browser's storage, and no error line. Then, as an installed app on a phone: no installability
errors, the start words in the browser's language, full screen asked on the first tap, the
browser's back as the game's back key, a start with no network from the service worker's cache
(which holds the current language's package and no other), and there a language never loaded
refused in words; the turn picture while held upright; errors while loading shown in words.
The first visit in English and in Japanese downloads no more than its goal, compressed (the
server sends each file's .br or .gz); the first frame on a throttled phone is printed beside that
of a page drawing 60 WebGL quads. Screenshots of the start screen, the menu and a play scene at
four shapes go to OUT (pixel probes check them).

Usage: tests/web/test_web.py WEB_DIR OUT_DIR
"""
import base64
import email.utils
import functools
import http.server
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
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


# How long a DevTools reply may take.
REPLY_SECONDS = 30


def serve(folder):
    """A static server of the folder on 127.0.0.1 that sends a file's precompressed copy (FILE.br,
    FILE.gz) where the browser accepts it and it is smaller, answers If-Modified-Since with 304,
    and counts the bytes it sends (server.sent)."""
    types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
             ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png"}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"  # one request a connection: a shut server serves nothing more

        def log_message(self, *args):
            pass

        def do_GET(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if path.endswith("/"):
                path += "index.html"
            local = os.path.normpath(os.path.join(folder, path.lstrip("/")))
            if not local.startswith(os.path.normpath(folder) + os.sep) or not os.path.isfile(local):
                self.send_error(404)
                return
            modified = email.utils.formatdate(int(os.path.getmtime(local)), usegmt=True)
            since = self.headers.get("If-Modified-Since")
            if since and email.utils.parsedate_to_datetime(since).timestamp() >= int(os.path.getmtime(local)):
                self.send_response(304)
                self.send_header("Last-Modified", modified)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return
            accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
            choices = [(os.path.getsize(local), local, None)]
            for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
                if encoding in accepted and os.path.isfile(local + suffix):
                    choices.append((os.path.getsize(local + suffix), local + suffix, encoding))
            size, chosen, encoding = min(choices, key=lambda c: c[0])
            with open(chosen, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", types.get(os.path.splitext(local)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Last-Modified", modified)
            self.send_header("Vary", "Accept-Encoding")
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.end_headers()
            self.wfile.write(body)
            with lock:
                server.sent += len(body)
                server.encodings[encoding or "identity"] = server.encodings.get(encoding or "identity", 0) + 1

    lock = threading.Lock()

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, request, address):
            if not isinstance(sys.exc_info()[1], ConnectionError):  # a browser closed mid-answer
                super().handle_error(request, address)

    server = Server(("127.0.0.1", 0), Handler)
    server.sent = 0
    server.encodings = {}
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
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=REPLY_SECONDS,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []  # (level, text)
        self.received = {}  # (session, request id): [url, bytes received, encoding] of finished requests
        self.urls = {}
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

    def watch_network(self):
        """Counts what the page and its service worker download (Network events of both)."""
        self.call("Network.enable")
        self.call("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=True, flatten=True)

    def send(self, method, session, **params):
        """A command to an attached target (a worker), whose answer is not waited for."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params, "sessionId": session}))

    def downloaded(self):
        """Bytes received over the network for finished requests so far (headers included)."""
        return sum(n for _, n, _ in self.received.values())

    def _event(self, msg):
        method, session = msg.get("method"), msg.get("sessionId")
        if method == "Target.attachedToTarget":
            child = msg["params"]["sessionId"]
            self.send("Network.enable", child)
            self.send("Runtime.runIfWaitingForDebugger", child)
        elif method == "Network.requestWillBeSent":
            self.urls[(session, msg["params"]["requestId"])] = msg["params"]["request"]["url"]
        elif method == "Network.responseReceived":
            key = (session, msg["params"]["requestId"])
            headers = {k.lower(): v for k, v in msg["params"]["response"].get("headers", {}).items()}
            self.received.setdefault(key, [self.urls.get(key, "?"), 0, None])[2] = headers.get("content-encoding")
        elif method == "Network.loadingFinished":
            key = (session, msg["params"]["requestId"])
            entry = self.received.setdefault(key, [self.urls.get(key, "?"), 0, None])
            entry[1] = msg["params"]["encodedDataLength"]
        if session:
            return  # the console lines of the page only
        if method == "Runtime.consoleAPICalled":
            p = msg["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
            self.console.append((p["type"], text))
        elif msg.get("method") == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append(("exception", d.get("exception", {}).get("description", d.get("text", ""))))

    def call(self, method, **params):
        # The request's own id: events handled while waiting may send commands of their own
        # (to a worker that attaches), which take the next ids.
        self.next_id += 1
        request = self.next_id
        self.ws.send(json.dumps({"id": request, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == request and not msg.get("sessionId"):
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
        self.ws.settimeout(REPLY_SECONDS)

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


def gate_table(lang):
    """The gate's question ("... [first] ... [second] ...") and its numbers as the locale table
    writes them in this language: (question, {digits: words})."""
    with open(LOCALES, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    col = rows[0].index(lang)
    prefix = "parent_gate_number_"
    numbers = {r[0][len(prefix):]: r[col] for r in rows[1:] if r[0].startswith(prefix) and len(r) > col}
    question = next(r[col] for r in rows[1:] if r[0] == "parent_gate_question" and len(r) > col)
    return question, numbers


def answer_gate(browser, lang):
    """Types on the keypad of the gate for grown-ups the two numbers it asks for in words. Each
    place is told by the question's own words around it, so "thirty" never stands for "thirty-one"."""
    # The gate joins each number's words with word joiners (U+2060), which the table has not.
    asked = browser.text("/Canvas/Dialogs/Gate/Text").replace("\u2060", "")
    question, numbers = gate_table(lang)
    a, b = question.index("[first]"), question.index("[second]")
    pre, mid, post = question[:a], question[a + len("[first]"):b], question[b + len("[second]"):]
    typed = []
    for before, after in ((pre, mid), (mid, post)):
        found = [(len(w), d) for d, w in numbers.items() if w and before + w + after in asked]
        if not found:
            raise Failure(f"the gate asks {asked!r}, which names none of the table's numbers")
        typed.append(max(found)[1])
    for digit in "".join(typed):
        browser.touch(*browser.locate(f"/Canvas/Dialogs/Gate/Key{digit}"))
        browser.pump(0.1)  # the key's release reaches the game before the next key goes down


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


def table_row(key):
    """{language column: text} of one row of the locale table."""
    with open(LOCALES, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    row = next(r for r in rows if r[0] == key)
    return dict(zip(rows[0][1:], row[1:]))


def open_page(browser, url, width, height, mobile=True, locale=None):
    """Loads the page at this size with touch, and waits for its first frame."""
    browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=1, mobile=mobile)
    browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    if locale:
        # A browser of that language: its formats and its languages list (which the game and the
        # start screen read).
        browser.call("Emulation.setLocaleOverride", locale=locale)
        agent = browser.call("Browser.getVersion")["userAgent"]
        browser.call("Emulation.setUserAgentOverride", userAgent=agent,
                     acceptLanguage=f"{locale},{locale.split('-')[0]}")
    browser.call("Page.navigate", url=url)
    return wait_started(browser)


def wait_started(browser):
    return browser.wait_for("the first frame", lambda: browser.eval("!window.brindleBeforeReload") and
                            (s := browser.state()) and s["frames"] > 0 and s)


def start_text(browser):
    return browser.eval("document.getElementById('start-text').textContent")


def tap_to_play(browser):
    """The first tap, on the start screen's play button; the menu's Animals button answers it."""
    browser.wait_for("the start screen to take a tap",
                     lambda: browser.eval("!document.getElementById('start').classList.contains('loading')"), 20)
    x, y = browser.eval("(r => [r.x + r.width / 2, r.y + r.height / 2])"
                        "(document.querySelector('#start .play').getBoundingClientRect())")
    browser.touch(x, y)
    browser.wait_for("the start screen to go",
                     lambda: browser.eval("document.getElementById('start').classList.contains('hidden')"), 5)


def active(browser, path):
    return bool(browser.eval(f"UTF8ToString(Module.ccall('brindle_locate', 'number', ['string'], [{json.dumps(path)}]))"))


def play_animals(browser):
    browser.wait_for("the menu", lambda: active(browser, "/Canvas/AnimalsButton"), 20)
    browser.touch(*browser.locate("/Canvas/AnimalsButton"))
    browser.wait_for("the Animals scene", lambda: browser.state()["scene"] == "SCENE_ANIMALS"
                     and active(browser, "/Animals/Cow"), 20)


def near(color, expected, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(color, expected))


def turn_shown(img):
    """The turn picture: the phone's screen at the centre, its sky at the corner."""
    return (near(img.getpixel((img.width // 2, img.height // 2)), (0xff, 0xf1, 0xdc)) and
            near(img.getpixel((img.width // 20, img.height // 20)), (0x8f, 0xd3, 0xf4), 6))


def run_shape(url, width, height, report):
    """Screenshots of the start screen, the menu and the Animals scene; held upright, the turn
    picture, which stops the game until the device is turned."""
    browser = Browser()
    shot = lambda n: browser.screenshot(os.path.join(OUT_DIR, f"shape_{width}x{height}_{n}.png"))
    upright = height > width
    try:
        open_page(browser, url, width, height, mobile=width < 1000 or height < 1000)
        browser.pump(0.5)
        shot("0_start")
        tap_to_play(browser)
        browser.pump(0.5)
        if upright:
            if not turn_shown(shot("1_turn")):
                raise Failure("held upright, no turn picture over the game")
            frames = browser.state()["frames"]
            browser.pump(0.5)
            if browser.state()["frames"] != frames:
                raise Failure("the game goes on under the turn picture")
            browser.call("Emulation.setDeviceMetricsOverride", width=height, height=width,
                         deviceScaleFactor=1, mobile=True)
            browser.wait_for("the turn picture to go", lambda: browser.eval(
                "document.getElementById('turn').classList.contains('hidden')"), 5)
            frames = browser.state()["frames"]
            browser.wait_for("the game to play on", lambda: browser.state()["frames"] > frames, 5)
            browser.pump(0.5)
            if turn_shown(shot("1_menu_turned")):
                raise Failure("turned, the menu does not show")
        else:
            if turn_shown(shot("1_menu")):
                raise Failure("the turn picture shows in landscape")
        play_animals(browser)
        browser.pump(1.0)
        if upright:
            browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                         deviceScaleFactor=1, mobile=True)
            browser.pump(0.8)
            if not turn_shown(shot("2_meadow")):
                raise Failure("held upright again, no turn picture over the Animals scene")
        else:
            shot("2_meadow")
        report[f"{width}x{height}"] = "ok"
    finally:
        browser.close()


def wait_offline_copy(browser, lang):
    """Waits until the service worker runs and has cached the page, its code, its data and the
    package of the language `lang`; returns the language packages it holds."""
    files = ["index.html", "index.js", "index.wasm", "index.data", f"lang/{lang}.json", f"lang/{lang}.data"]
    browser.wait_for("the offline copy", lambda: browser.eval(
        "navigator.serviceWorker.ready.then(() => caches.keys()).then(keys => keys.length === 1 && "
        f"caches.open(keys[0]).then(c => Promise.all({json.dumps(files)}"
        ".map(f => c.match(new URL(f, location).href)))).then(hits => hits.every(Boolean)))"), 60)
    return browser.eval("caches.keys().then(keys => caches.open(keys[0])).then(c => c.keys())"
                        ".then(rs => rs.map(r => new URL(r.url).pathname).filter(p => p.includes('/lang/'))"
                        ".map(p => p.split('/').pop()).sort())")


def run_installed(report):
    """A Spanish phone held sideways: installable, its words, full screen, back, offline."""
    browser = Browser()
    server = serve(WEB_DIR)  # its own, to be shut down for the start without a network
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    try:
        open_page(browser, url, 915, 412, locale="es-ES")
        errors = browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
        if errors:
            raise Failure(f"installability errors: {errors}")
        if start_text(browser) != table_row("web_tap_to_play")["es"]:
            raise Failure(f"a Spanish browser's start screen says {start_text(browser)!r}")
        cached = wait_offline_copy(browser, "es")
        if cached != ["es.data", "es.json"]:
            raise Failure(f"the offline copy holds the language packages {cached}, not just Spanish's")

        tap_to_play(browser)
        if not browser.eval("Module.brindleFullscreen"):
            raise Failure("the first tap did not ask for full screen")
        report["fullscreen"] = browser.eval("[Module.brindleFullscreen, Module.brindleOrientation || null]")

        # The browser's back in a play scene asks to leave; again, it answers no; the page stays.
        play_animals(browser)
        browser.eval("window.brindleStays = true")
        browser.eval("history.back()")
        browser.wait_for("the leave dialog", lambda: active(browser, "/Canvas/Dialogs/Confirmation"), 5)
        browser.eval("history.back()")
        browser.wait_for("the leave dialog to close", lambda: not active(browser, "/Canvas/Dialogs/Confirmation"), 5)
        if not browser.eval("window.brindleStays === true") or browser.state()["scene"] != "SCENE_ANIMALS":
            raise Failure("the browser's back left the Animals scene or the page")

        # No network: the page starts from the cache and plays. The browser's emulation holds for
        # the page, not for its service worker: the server goes too.
        server.shutdown()
        server.server_close()
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions", offline=True, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)
        browser.eval("window.brindleBeforeReload = true")
        browser.call("Page.reload")
        wait_started(browser)
        if browser.eval("fetch('no-such-file').then(() => 'reached', () => 'offline')") != "offline":
            raise Failure("the network is still there: the offline start proves nothing")
        tap_to_play(browser)
        # A language that was never loaded cannot come without a network: the picker says so in
        # the current language's words, and the game stays in Spanish.
        open_language_picker(browser, "es")
        browser.touch(*browser.locate("/Canvas/Language/Grid/fr"))
        browser.wait_for("the alert", lambda: active(browser, "/Canvas/Dialogs/Alert/Close"), 10)
        said = browser.text("/Canvas/Dialogs/Alert/Text")
        if said != table_row("language_unavailable")["es"]:
            raise Failure(f"offline, choosing an uncached language says {said!r}")
        report["uncached language offline"] = said
        browser.touch(*browser.locate("/Canvas/Dialogs/Alert/Close"))
        browser.pump(0.5)
        if browser.text("/Canvas/Language/Grid/es/Label") != "\u2713\u00a0" + table_row("Language_name")["es"]:
            raise Failure("after the refusal, Spanish is no longer the marked language")
        browser.touch(*browser.locate("/Canvas/Language/CloseButton"))
        browser.pump(0.5)
        browser.touch(*browser.locate("/Canvas/Settings/CloseButton"))
        browser.pump(0.6)
        play_animals(browser)

        # Back to the menu; there, with nothing open, the browser's back leaves the page.
        browser.eval("history.back()")
        browser.wait_for("the leave dialog", lambda: active(browser, "/Canvas/Dialogs/Confirmation/Yes"), 5)
        browser.touch(*browser.locate("/Canvas/Dialogs/Confirmation/Yes"))
        browser.wait_for("the menu", lambda: browser.state()["scene"] == "SCENE_MAIN"
                         and active(browser, "/Canvas/AnimalsButton"), 20)
        browser.pump(0.5)
        browser.eval("history.back()")
        browser.wait_for("the page to go back", lambda: browser.eval("location.href") == "about:blank", 5)
        report["installed"] = "ok"
    finally:
        browser.close()
        server.shutdown()
        server.server_close()


def run_failures(url, missing_url, report):
    """A scene that does not exist, and a missing data file, are told on the start screen."""
    for address, words in ((url + "?scene=NO_SUCH_SCENE", "NO_SUCH_SCENE"), (missing_url, "index.data")):
        browser = Browser()
        try:
            browser.call("Page.navigate", url=address)
            # Until the page has loaded (a slow machine), there is no start screen to read yet.
            text = browser.wait_for("an error on the start screen", lambda: browser.eval(
                "(s => !!s && s.classList.contains('failed') && "
                "document.getElementById('start-text').textContent)(document.getElementById('start'))"), 30)
            if words not in text:
                raise Failure(f"{address}: the start screen says {text!r}")
            report[words] = text
        finally:
            browser.close()


def run_scene_address(url, report):
    """An address naming a scene starts there with that scene's sounds in: the sounds the menu
    does not make at its start come in the package fetched after it (later.data), and a start
    in another scene waits for them; no error line about a clip. On the phone's network, where
    the code and the first data are in well before that package."""
    browser = Browser()
    try:
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions", **PHONE_NETWORK)
        open_page(browser, url + "?scene=SCENE_ANIMALS", 915, 412)
        music = "/assets/Audio/Music/music_animals.ogg"
        if not browser.eval(f"FS.analyzePath({json.dumps(music)}).exists"):
            raise Failure(f"the Animals scene started without {music}")
        browser.pump(1.0)
        state = browser.state()
        if state["scene"] != "SCENE_ANIMALS":
            raise Failure(f"the address started the scene {state['scene']}")
        if state["errors"]:
            raise Failure(f"{state['errors']} error lines, the last: {state['lastError']}")
        report["scene address"] = state["scene"]
    finally:
        browser.close()


# What a first visit may download, compressed, in bytes: in English; in Japanese, whose package
# brings a font.
FIRST_VISIT_GOALS = {"en": 2_500_000, "ja": 3_500_000}


def run_first_visit(lang, locale, report):
    """A first visit of a browser in this language, on a server of its own: what the page and its
    service worker download (DevTools' network events; the server's count beside them) until the
    start screen takes a tap and the offline copy is complete, within the goal; the language's
    package and no other."""
    server = serve(WEB_DIR)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    browser = Browser()
    try:
        browser.watch_network()
        open_page(browser, url, 915, 412, locale=locale)
        browser.wait_for("the start screen to take a tap",
                         lambda: browser.eval("!document.getElementById('start').classList.contains('loading')"), 60)
        wait_offline_copy(browser, lang)
        browser.pump(1.0)
        total = browser.downloaded()
        files = {}
        for address, n, encoding in browser.received.values():
            name = urllib.parse.urlsplit(address).path.split("/")[-1]
            files[name] = [files.get(name, [0])[0] + n, encoding]
        packages = sorted(f for f in files if f.endswith(".data") and f not in ("index.data", "later.data"))
        report[f"first visit {lang}"] = {"bytes": total, "server_bytes": server.sent,
                                         "encodings": server.encodings, "largest": sorted(
                                             ((n, f, e) for f, (n, e) in files.items()), reverse=True)[:5]}
        if packages != [f"{lang}.data"]:
            raise Failure(f"a first visit in {lang} downloads the language packages {packages}")
        goal = FIRST_VISIT_GOALS[lang]
        if max(total, server.sent) > goal:
            raise Failure(f"a first visit in {lang} downloads {total} bytes (the server sent {server.sent}), "
                          f"more than {goal}")
        if lang == "en":
            switch_to_japanese(browser)
    finally:
        browser.close()
        server.shutdown()
        server.server_close()


def open_language_picker(browser, lang):
    """From the menu: settings, the gate in `lang`'s words, the language button."""
    browser.wait_for("the menu", lambda: active(browser, "/Canvas/SettingsButton"), 20)
    browser.touch(*browser.locate("/Canvas/SettingsButton"))
    browser.pump(0.5)
    answer_gate(browser, lang)
    browser.wait_for("the settings", lambda: active(browser, "/Canvas/Settings/LanguageButton"), 5)
    browser.pump(0.6)  # the panel has finished opening
    browser.touch(*browser.locate("/Canvas/Settings/LanguageButton"))
    browser.wait_for("the language picker", lambda: active(browser, "/Canvas/Language/Grid/ja"), 5)
    browser.pump(0.6)


def switch_to_japanese(browser):
    """English to Japanese in the picker: the package comes on demand (with its font), then the
    menu speaks Japanese, drawn without error; its picture goes to OUT."""
    tap_to_play(browser)
    open_language_picker(browser, "en")
    before = {a for a, _, _ in browser.received.values()}
    browser.touch(*browser.locate("/Canvas/Language/Grid/ja"))
    browser.wait_for("the menu in Japanese", lambda: browser.eval(
        "(s => s.scene)(JSON.parse(UTF8ToString(Module._brindle_state())))") == "SCENE_MAIN"
        and browser.eval("FS.analyzePath('/assets/fonts/brindle-ja.otf').exists")
        and active(browser, "/Canvas/SettingsButton") and not active(browser, "/Canvas/Language/Grid/ja"), 20)
    fetched = sorted(urllib.parse.urlsplit(a).path.split("/")[-1]
                     for a, _, _ in browser.received.values() if a not in before)
    if "ja.data" not in fetched:
        raise Failure(f"choosing Japanese fetched {fetched}, not its package")
    browser.pump(1.0)
    browser.screenshot(os.path.join(OUT_DIR, "switched_ja_1_menu.png"))
    open_language_picker(browser, "ja")
    name = browser.text("/Canvas/Settings/LanguageButton/Label")
    if name != table_row("Language_name")["ja"]:
        raise Failure(f"after the switch the settings name the language {name!r}")
    browser.screenshot(os.path.join(OUT_DIR, "switched_ja_2_picker.png"))
    state = browser.state()
    if state["errors"]:
        raise Failure(f"{state['errors']} error lines after the switch, the last: {state['lastError']}")


# A mid-range phone as DevTools throttles one: the processor 4x slower, "Fast 3G".
PHONE_CPU_SLOWDOWN = 4
PHONE_NETWORK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}


def throttled_first_frame(url, expression, timeout=240):
    """The page clock (ms) at the end of the first frame of the page at `url`, loaded by a fresh
    browser on the throttled phone; `expression` reads it (0 or null until then)."""
    browser = Browser()
    try:
        browser.call("Network.enable")
        browser.call("Network.emulateNetworkConditions", **PHONE_NETWORK)
        browser.call("Emulation.setCPUThrottlingRate", rate=PHONE_CPU_SLOWDOWN)
        browser.call("Emulation.setDeviceMetricsOverride", width=915, height=412, deviceScaleFactor=1, mobile=True)
        browser.call("Page.navigate", url=url)
        return browser.wait_for(f"the first frame of {url}", lambda: browser.eval(expression), timeout)
    finally:
        browser.close()


def run_first_frame(url, report):
    """The game's first frame on the throttled phone, and that of a page drawing 60 WebGL quads
    from one 256 KB file (tests/web/quads.html) in the same run; printed, not judged."""
    anchor = tempfile.mkdtemp(prefix="brindle-quads-")
    server = None
    try:
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "quads.html"), anchor)
        with open(os.path.join(anchor, "quads.rgba"), "wb") as f:
            f.write(random.Random(1).randbytes(256 * 1024))  # noise: no compression makes it smaller
        server = serve(anchor)
        quads = throttled_first_frame(f"http://127.0.0.1:{server.server_address[1]}/quads.html",
                                      "window.firstFrameMs || 0")
        game = throttled_first_frame(url, "typeof Module !== 'undefined' && Module.calledRun && "
                                          "(s => s.frames > 0 && s.firstFrameMs)(JSON.parse(UTF8ToString(Module._brindle_state())))")
        report["first frame throttled"] = {"game_ms": round(game), "quads_ms": round(quads),
                                           "ratio": round(game / quads, 2)}
    finally:
        if server:
            server.shutdown()
            server.server_close()
        shutil.rmtree(anchor, ignore_errors=True)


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
    # The page without its data, on a server of its own.
    missing = tempfile.mkdtemp(prefix="brindle-missing-")
    for f in os.listdir(WEB_DIR):
        if f != "index.data":
            os.symlink(os.path.join(WEB_DIR, f), os.path.join(missing, f))
    missing_server = serve(missing)
    missing_url = f"http://127.0.0.1:{missing_server.server_address[1]}/index.html"
    checks = [("first visit en", lambda: run_first_visit("en", "en-US", report)),
              ("first visit ja", lambda: run_first_visit("ja", "ja-JP", report)),
              ("first frame throttled", lambda: run_first_frame(url, report)),
              ("installed app", lambda: run_installed(report)),
              ("errors while loading", lambda: run_failures(url, missing_url, report)),
              ("scene address", lambda: run_scene_address(url, report))]
    checks += [(f"{w}x{h}", functools.partial(run_shape, url, w, h, report))
               for w, h in ((412, 915), (915, 412), (1280, 800), (800, 1280))]
    for what, check in checks:
        try:
            check()
            passed += 1
            print(f"web: {what} passed" + (f": {report[what]}" if what in report else ""))
        except Failure as e:
            failed += 1
            print(f"web: {what} FAILED: {e}")
    missing_server.shutdown()
    shutil.rmtree(missing, ignore_errors=True)
    for name, width, height, ratio, languages, lang, cow in SIZES:
        try:
            run_size(url, name, width, height, ratio, languages, lang, cow, report)
            passed += 1
            print(f"web: {name} {width}x{height} at {ratio}x passed: {report.get(name)}")
        except Failure as e:
            failed += 1
            print(f"web: {name} {width}x{height} at {ratio}x FAILED: {e}")
    server.shutdown()
    sizes = {f: [os.path.getsize(os.path.join(WEB_DIR, f + e)) for e in ("", ".gz", ".br")]
             for f in ("index.wasm", "index.js", "index.data", "index.html", "lang/en.data", "lang/ja.data")}
    print("web: download sizes (plain/gzip/brotli) " +
          ", ".join(f"{f} {'/'.join(f'{n / 1024:.0f}' for n in ns)} KiB" for f, ns in sizes.items()))
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
