"""The moments at which sound sets in in a recording's WAV file.

    wav_onsets.py FILE SECONDS [EXPECTED]

Checks that the file lasts SECONDS and prints the onsets: the start of a 50 ms window that can be
heard (above -50 dB) after 0.4 s of quiet, if the sound grows loud (above -30 dB) within 0.5 s.
With EXPECTED (seconds, space-separated) the onsets must be exactly those, each within 0.15 s.
Exits 1 on a mismatch.
"""
import array
import math
import sys
import wave


def onsets(path):
    w = wave.open(path)
    rate, channels, n = w.getframerate(), w.getnchannels(), w.getnframes()
    samples = array.array("h")
    samples.frombytes(w.readframes(n))
    window = rate // 20
    levels = []
    for start in range(0, n - window + 1, window):
        part = samples[start * channels:(start + window) * channels:4]
        rms = math.sqrt(sum(x * x for x in part) / len(part)) / 32768
        levels.append(20 * math.log10(rms + 1e-9))
    quiet_for, found = 99.0, []
    for i, level in enumerate(levels):
        if level > -50:
            if quiet_for >= 0.4 and max(levels[i:i + 10]) > -30:
                found.append(i * 0.05)
            quiet_for = 0.0
        else:
            quiet_for += 0.05
    return n / rate, found


def main():
    path, seconds = sys.argv[1], float(sys.argv[2])
    duration, found = onsets(path)
    print("sound sets in at", " ".join(f"{t:.2f}" for t in found))
    failures = []
    if abs(duration - seconds) > 1e-6:
        failures.append(f"the WAV lasts {duration:.4f} s, not {seconds} s")
    if len(sys.argv) > 3:
        expected = [float(x) for x in sys.argv[3].split()]
        if len(found) != len(expected) or any(abs(f - e) > 0.15 for f, e in zip(found, expected)):
            failures.append("expected the sound to set in at " + " ".join(f"{t:.2f}" for t in expected))
    for f in failures:
        print("probe:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
