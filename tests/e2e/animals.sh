#!/usr/bin/env bash
# From the main menu into the Animals scene: a tapped animal is zoomed in with its name in the
# run's language, everything returns after 2T + P (T = 1.2 s camera glide, P = the scene's
# 3 s performance), a second tap then works, and the exit returns to the menu; no error line.
# The screenshots are checked with pixel probes.
source "$(dirname "$0")/lib/common.bash" "$@"

animals_script() {  # $1 language, $2 the cow's name, $3 the duck's name
  cat <<SCRIPT
{"wait": 0.5}
{"expect_scene": "SCENE_MAIN"}
{"tap": "/Canvas/AnimalsButton"}
{"wait": 2.0}
{"expect_scene": "SCENE_ANIMALS"}
{"wait": 0.5}
{"screenshot": "$WORK/$1_0_meadow.png"}
{"tap": "/Animals/Cow"}
{"wait": 2.45}
{"screenshot": "$WORK/$1_1_zoomed.png"}
{"expect_text": {"object": "/Canvas/Caption/Label", "equals": "$2"}}
{"wait": 3.1}
{"screenshot": "$WORK/$1_2_back.png"}
{"tap": "/Animals/Duck"}
{"wait": 1.5}
{"expect_text": {"object": "/Canvas/Caption/Label", "equals": "$3"}}
{"screenshot": "$WORK/$1_3_second.png"}
{"wait": 4.1}
{"tap": "/Canvas/Exit"}
{"wait": 0.3}
{"tap": "/Canvas/Dialogs/Confirmation/Yes"}
{"wait": 2.0}
{"expect_scene": "SCENE_MAIN"}
{"expect_no_errors": true}
{"quit": true}
SCRIPT
}

# probe LANG: the screenshots show the glide in, the caption, and the return.
probe() {
  python3 - "$WORK/$1" <<'PY'
import struct, sys, zlib

def load(path):
    data = open(path, "rb").read()
    pos, chunks, w = 8, [], 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), "8-bit RGB or RGBA expected"
            bpp = 3 if color == 2 else 4
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(b"".join(chunks)), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows

def pixel(img, x, y):  # y from the top
    w, h, bpp, rows = img
    return tuple(rows[y][x * bpp:x * bpp + 3])

def differing(a, b, step=8):
    w, h = a[0], a[1]
    n = d = 0
    for y in range(0, h, step):
        for x in range(0, w, step):
            n += 1
            d += sum(abs(p - q) for p, q in zip(pixel(a, x, y), pixel(b, x, y))) > 60
    return d / n

def whitish(img, fx, fy):
    r, g, b = pixel(img, int(img[0] * fx), int(img[1] * fy))
    return min(r, g, b) > 225

base = sys.argv[1]
meadow, zoomed, back, second = (load(f"{base}_{n}.png") for n in ("0_meadow", "1_zoomed", "2_back", "3_second"))
failures = []
if differing(meadow, zoomed) < 0.5: failures.append("the zoomed frame is too close to the meadow: no zoom")
if differing(meadow, back) > 0.15: failures.append("the frame after 2T + P is not back at the meadow view")
if differing(back, second) < 0.5: failures.append("the second tap did not zoom in")
# The caption's white card at the bottom centre, shown while performing and gone afterwards.
if not whitish(zoomed, 0.3, 0.79): failures.append("no name caption in the zoomed frame")
if whitish(back, 0.3, 0.79): failures.append("the name caption is still showing after the performance")
for f in failures: print("probe:", f)
sys.exit(1 if failures else 0)
PY
}

animals_script en Cow Duck | run_script en --lang en
probe en || exit 1
animals_script es Vaca Pato | run_script es --lang es
probe es || exit 1
echo "e2e: animals probes passed"
