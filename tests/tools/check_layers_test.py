#!/usr/bin/env python3
"""tools/check-layers over small src/ trees written to a temporary folder: a clean tree passes, and
each broken include is reported with its file, line and include, and makes the script exit 1."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layers")

# Every kind of include the rule allows, once.
CLEAN = {
    "platform/base/Math.h": "#pragma once\n#include <cmath>\n",
    "platform/base/Rect.h": '#pragma once\n#include "platform/base/Math.h"\n',
    "platform/scene/Scene.h": '#pragma once\n#include <vector>\n#include "platform/base/Rect.h"\n',
    "platform/render/Sprite.h": '#pragma once\n#include "platform/scene/Scene.h"\n',
    "platform/anim/Animator.h": '#pragma once\n#include "platform/scene/Scene.h"\n',
    "platform/ui/Canvas.h": '#pragma once\n#include "platform/render/Sprite.h"\n#include "platform/anim/Animator.h"\n',
    "platform/sdl/SdlWindow.cpp": '#include <SDL.h>\n#include "platform/ui/Canvas.h"\n',
    "core/Controller.h": '#pragma once\n#include "platform/ui/Canvas.h"\n#include "audio/Sounds.h"\n',
    "audio/Sounds.h": '#pragma once\n#include "platform/scene/Scene.h"\n',
    "app/main.cpp": '#include <SDL.h>\n#include "core/Controller.h"\n#include "platform/sdl/SdlWindow.h"\n',
}

# (what is wrong, the files added to the clean tree, what the report must name)
BROKEN = [
    ("a lower room includes a higher one",
     {"platform/base/Curve.h": '#pragma once\n#include <vector>\n#include "platform/scene/Scene.h"\n'},
     ['src/platform/base/Curve.h:3: #include "platform/scene/Scene.h"', "base/ is below scene/"]),
    ("scene includes ui",
     {"platform/scene/Runtime.cpp": '#include "platform/scene/Scene.h"\n#include "platform/ui/Canvas.h"\n'},
     ['src/platform/scene/Runtime.cpp:2: #include "platform/ui/Canvas.h"', "scene/ is below ui/"]),
    ("siblings include each other",
     {"platform/render/Trail.h": '#pragma once\n#include "platform/anim/Animator.h"\n'},
     ['src/platform/render/Trail.h:2: #include "platform/anim/Animator.h"', "render/ and anim/ are siblings"]),
    ("SDL in the engine",
     {"platform/render/Blit.cpp": '#include "platform/render/Sprite.h"\n#include <SDL_surface.h>\n'},
     ["src/platform/render/Blit.cpp:2: #include <SDL_surface.h>", "only a backend"]),
    ("SDL in the game",
     {"scenes/Menu.cpp": "#include <SDL.h>\n"},
     ["src/scenes/Menu.cpp:1: #include <SDL.h>", "only a backend"]),
    ("the game includes a backend",
     {"gui/Panel.cpp": '#include "platform/sdl/SdlWindow.h"\n'},
     ['src/gui/Panel.cpp:1: #include "platform/sdl/SdlWindow.h"', "never a backend"]),
    ("the engine includes the game",
     {"platform/ui/Button.h": '#pragma once\n#include "core/Controller.h"\n'},
     ['src/platform/ui/Button.h:2: #include "core/Controller.h"', "never includes the game"]),
    ("a cycle between the game's folders",
     {"audio/Music.cpp": '#include "audio/Sounds.h"\n#include "core/Controller.h"\n'},
     ["a cycle between the game's folders", "src/audio/Music.cpp:2 includes core/Controller.h",
      "src/core/Controller.h:3 includes audio/Sounds.h"]),
]


def run_on(files):
    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, "src")
        for rel, text in files.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, src], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_follows_the_rule_passes(self):
        code, out = run_on(CLEAN)
        self.assertEqual(code, 0, out)
        self.assertIn("every include follows the layer rule", out)

    def test_each_broken_include_is_named_with_its_file_and_line(self):
        for what, added, expected in BROKEN:
            with self.subTest(what):
                code, out = run_on({**CLEAN, **added})
                self.assertEqual(code, 1, out)
                for text in expected:
                    self.assertIn(text, out)
                self.assertIn("check-layers: 1 include(s) break the layer rule", out)

    def test_every_broken_include_is_reported_not_only_the_first(self):
        files = dict(CLEAN)
        for _, added, _ in BROKEN:
            files.update(added)
        code, out = run_on(files)
        self.assertEqual(code, 1, out)
        self.assertIn(f"check-layers: {len(BROKEN)} include(s) break the layer rule", out)


if __name__ == "__main__":
    unittest.main()
