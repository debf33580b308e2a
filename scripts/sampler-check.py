#!/usr/bin/env python3
"""Plays an exported kit in a real SFZ player and compares it with the plug-in.

The player is the sampler built into MuseScore 3 (Debian: musescore3), run headless. For each
factory kit asked for, the kit is exported with tumbalo-render (24-bit, 48 kHz, with the room, as
the plug-in plays it) and the same MIDI notes are rendered twice: by the plug-in (tumbalo-render)
and by the player from the SFZ. Reported, and checked against the limits below:
  - each pad's peak at velocity 127, player against plug-in, both low-passed at 10 kHz (the player's
    interpolation is flat only up to 12 kHz); as played, and checked after the plug-in's soft clip
    (tanh), which the SFZ cannot state: it takes up to a few dB off the loudest pads' peaks;
  - the closed hi-hat's click: the peak of its first 2 ms, full band;
  - the choke: how far the open hi-hat falls once the closed one strikes.
The player's own gain is measured first with a calibration kit (a 1 kHz sine) and divided out.

Usage: scripts/sampler-check.py [--build DIR] [--kits 0,1,2,3,4] [--keep DIR]
Exit status 0 when every figure is within its limit, 1 otherwise, 2 when something is missing.
"""

import argparse
import configparser
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 48000
BEAT = 0.5  # seconds at 120 bpm, the MIDI files' tempo
PAD_SPACING_BEATS = 4  # every one-shot of the factory kits ends within 2 s
LEVEL_LIMIT_DB = 1.0
CLICK_LIMIT_DB = 1.0
CHOKE_MIN_CUT_DB = 20.0
CLOSED_HAT, OPEN_HAT = 6, 8  # pad indices


def fail_setup(message):
    print("sampler-check: " + message, file=sys.stderr)
    sys.exit(2)


# --- MIDI -----------------------------------------------------------------------------------


def write_midi(path, notes, beats):
    """notes: (beat, key, velocity) on channel 10; short notes, so the import keeps them apart."""

    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.append((n & 0x7F) | 0x80)
            n >>= 7
        return bytes(reversed(out))

    events = []
    for beat, key, velocity in notes:
        tick = int(round(beat * 480))
        events.append((tick, 1, bytes([0x99, key, velocity])))
        events.append((tick + 60, 0, bytes([0x89, key, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    track = bytearray(b"\x00\xff\x51\x03\x07\xa1\x20")  # 500000 us per beat
    track += b"\x00\xff\x58\x04\x04\x02\x18\x08"  # 4/4
    last = 0
    for tick, _, data in events:
        track += vlq(tick - last) + data
        last = tick
    track += vlq(max(0, int(beats * 480) - last)) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)


# --- WAV ------------------------------------------------------------------------------------


def read_wav(path):
    """Stereo or mono PCM (16/24-bit) or 32-bit float, as two lists of floats."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail_setup(path + " is not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        name, size = data[at : at + 4], struct.unpack("<I", data[at + 4 : at + 8])[0]
        body = data[at + 8 : at + 8 + size]
        if name == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif name == b"data":
            samples = body
        at += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    if rate != RATE:
        fail_setup("%s: %d Hz, expected %d" % (path, rate, RATE))
    width = bits // 8
    count = len(samples) // width
    if tag == 3:
        values = struct.unpack("<%df" % count, samples[: count * 4])
    elif bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % count, samples[: count * 2])]
    elif bits == 24:
        values = [
            int.from_bytes(samples[i : i + 3], "little", signed=True) / 8388608.0 for i in range(0, count * 3, 3)
        ]
    else:
        fail_setup("%s: %d-bit samples are not read here" % (path, bits))
    if channels == 1:
        return list(values), list(values)
    return list(values[0::channels]), list(values[1::channels])


def write_sine(path, seconds=0.5, hz=1000.0, amplitude=0.5):
    frames = int(seconds * RATE)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        out = bytearray()
        for i in range(frames):
            v = int(round(amplitude * 32767 * math.sin(2 * math.pi * hz * i / RATE)))
            out += struct.pack("<hh", v, v)
        w.writeframes(bytes(out))
    return amplitude


def lowpass(x, hz=10000.0):
    """A second-order Butterworth low-pass (bilinear transform), run forwards."""
    k = math.tan(math.pi * hz / RATE)
    norm = 1 / (1 + math.sqrt(2) * k + k * k)
    b0 = k * k * norm
    b1, b2 = 2 * b0, b0
    a1 = 2 * (k * k - 1) * norm
    a2 = (1 - math.sqrt(2) * k + k * k) * norm
    y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for v in x:
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y.append(out)
    return y


def peak(channels, start, end):
    return max(max((abs(v) for v in c[max(0, start) : end]), default=0.0) for c in channels)


def rms(channels, start, end):
    values = [v for c in channels for v in c[max(0, start) : end]]
    return math.sqrt(sum(v * v for v in values) / max(1, len(values)))


def onset(channels, start, end, level=1.0e-3):
    for i in range(max(0, start), end):
        if any(abs(c[i]) > level for c in channels if i < len(c)):
            return i
    return start


def db(ratio):
    return 20 * math.log10(ratio) if ratio > 0 else -200.0


# --- the player -----------------------------------------------------------------------------


class Player:
    """MuseScore 3 with its own settings, no display, its sampler on every channel."""

    def __init__(self, work):
        self.work = work
        self.fonts = os.path.join(work, "sfz")
        os.makedirs(self.fonts, exist_ok=True)
        self.config = os.path.join(work, "config")
        os.makedirs(os.path.join(self.config, "MuseScore"), exist_ok=True)
        ini = configparser.RawConfigParser()
        ini.optionxform = str
        ini["export"] = {"audio\\sampleRate": str(RATE), "audio\\normalize": "false"}
        ini["application"] = {"paths\\mySoundfonts": self.fonts}
        with open(os.path.join(self.config, "MuseScore", "MuseScore3.ini"), "w") as f:
            ini.write(f)
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    def run(self, *arguments):
        result = subprocess.run(
            ["mscore3", "-c", self.config, "-d", *arguments], env=self.env, capture_output=True, text=True
        )
        if result.returncode != 0:
            fail_setup("mscore3 %s failed:\n%s" % (" ".join(arguments), result.stdout + result.stderr))
        return result.stdout + result.stderr

    def render(self, kit_folder, sfz_name, midi, out):
        link = os.path.join(self.fonts, os.path.basename(kit_folder))
        if not os.path.lexists(link):
            os.symlink(kit_folder, link)
        score = out + ".mscx"
        self.run("-o", score, midi)
        with open(score, encoding="utf-8") as f:
            text = f.read()
        # Every channel plays the sampler's first program at full channel volume, centred.
        text = re.sub(
            r"<Channel([^>]*)>.*?</Channel>",
            lambda m: "<Channel%s>\n<program value=\"0\"/>\n<controller ctrl=\"7\" value=\"127\"/>\n"
            "<controller ctrl=\"10\" value=\"64\"/>\n<synti>Zerberus</synti>\n</Channel>" % m.group(1),
            text,
            flags=re.S,
        )
        # No master effects; the master gain stays at the default and is calibrated away.
        synthesizer = (
            "<Synthesizer>\n<master>\n<val id=\"0\">NoEffect</val>\n<val id=\"1\">NoEffect</val>\n"
            "<val id=\"2\">0.1</val>\n<val id=\"3\">440</val>\n</master>\n"
            "<Zerberus>\n<val id=\"0\">%s</val>\n</Zerberus>\n</Synthesizer>\n" % sfz_name
        )
        text = re.sub(r"<Synthesizer>.*?</Synthesizer>\s*", "", text, flags=re.S)
        text = text.replace("<Division>", synthesizer + "<Division>", 1)
        with open(score, "w", encoding="utf-8") as f:
            f.write(text)
        log = self.run("-o", out, score)
        if "Zerberus: program" not in log and "Zerberus" not in log:
            print("sampler-check: the player did not say it loaded %s" % sfz_name, file=sys.stderr)
        return read_wav(out)


# --- the check ------------------------------------------------------------------------------


def pad_keys(sfz_path):
    """The first MIDI key of each pad, from the exported SFZ (samples are named "NN Name...")."""
    keys, pad = {}, None
    with open(sfz_path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"sample=(\d\d) ", line)
            if m:
                pad = int(m.group(1)) - 1
            m = re.match(r"<region> key=(\d+)", line)
            if m and pad is not None and pad not in keys:
                keys[pad] = int(m.group(1))
    return keys


def plugin_render(tool, kit, midi, out):
    result = subprocess.run(
        [tool, "--quiet", "--kit", str(kit), "--rate", str(RATE), "--format", "f32", "--tail", "2", "-o", out, midi],
        capture_output=True,
        text=True,
    )
    if result.returncode != 0:
        fail_setup("tumbalo-render failed: " + result.stderr)
    return read_wav(out)


def calibrate(player, work):
    folder = os.path.join(work, "Kalibrierung")
    os.makedirs(folder, exist_ok=True)
    amplitude = write_sine(os.path.join(folder, "sine.wav"))
    with open(os.path.join(folder, "Kalibrierung.sfz"), "w") as f:
        f.write("<region> key=60 sample=sine.wav volume=0 ampeg_attack=0 loop_mode=one_shot\n")
    midi = os.path.join(work, "calibration.mid")
    write_midi(midi, [(0, 60, 127)], 4)
    played = player.render(folder, "Kalibrierung.sfz", midi, os.path.join(work, "calibration.wav"))
    # The middle of the tone, away from its start and end.
    return peak(played, int(0.1 * RATE), int(0.4 * RATE)) / amplitude


def check_kit(tool, player, work, kit, gain):
    folder = os.path.join(work, "kit%d" % kit)
    result = subprocess.run(
        [tool, "--quiet", "--export-kit", folder, "--kit", str(kit), "--rate", str(RATE), "--with-room"],
        capture_output=True,
        text=True,
    )
    if result.returncode != 0:
        fail_setup("the export failed: " + result.stderr)
    sfz = [name for name in os.listdir(folder) if name.endswith(".sfz")][0]
    keys = pad_keys(os.path.join(folder, sfz))
    problems = []

    # Each pad once at velocity 127: in the player all in one render; in the plug-in each in a
    # render of its own, so that it is the engine's first strike, as the exported sample is.
    notes = [(pad * PAD_SPACING_BEATS, keys[pad], 127) for pad in sorted(keys)]
    midi = os.path.join(work, "pads%d.mid" % kit)
    write_midi(midi, notes, len(notes) * PAD_SPACING_BEATS + 4)
    played = player.render(folder, sfz, midi, os.path.join(work, "player%d.wav" % kit))
    played = [[v / gain for v in c] for c in played]
    played_low = [lowpass(c) for c in played]
    # The plug-in's output stage ends in a soft clip (tanh) that no SFZ opcode can state; the
    # player's output through the same curve shows whether the rest of the level is right.
    clipped_low = [lowpass([math.tanh(v) for v in c]) for c in played]
    print("Kit %d (%s)" % (kit, sfz[:-4]))
    print("  pad                 plug-in dBFS  player dBFS  difference dB  after the soft clip dB")
    window = int(PAD_SPACING_BEATS * BEAT * RATE)
    for pad in sorted(keys):
        one = os.path.join(work, "pad%d-%d.mid" % (kit, pad))
        write_midi(one, [(0, keys[pad], 127)], PAD_SPACING_BEATS)
        plugin = plugin_render(tool, kit, one, os.path.join(work, "plugin%d-%d.wav" % (kit, pad)))
        plugin_low = [lowpass(c) for c in plugin]
        start, end = pad * window, (pad + 1) * window - int(0.05 * RATE)
        ours = peak(plugin_low, 0, window)
        theirs = peak(played_low, start, end)
        difference = db(theirs) - db(ours)
        clipped = db(peak(clipped_low, start, end)) - db(ours)
        name = [n for n in os.listdir(folder) if n.startswith("%02d " % (pad + 1))][0].split(".")[0]
        print("  %-20s %10.2f %12.2f %12.2f %16.2f" % (name, db(ours), db(theirs), difference, clipped))
        if abs(clipped) > LEVEL_LIMIT_DB:
            problems.append("kit %d %s: level %+.2f dB after the soft clip" % (kit, name, clipped))
        if pad == CLOSED_HAT:
            # The click: the first 2 ms from the onset, below 10 kHz (checked) and full band.
            figures = []
            for ours_signal, theirs_signal in ((plugin_low, played_low), (plugin, played)):
                at_ours, at_theirs = onset(plugin, 0, window), onset(played, start, end)
                figures.append(
                    db(peak(theirs_signal, at_theirs, at_theirs + 96)) - db(peak(ours_signal, at_ours, at_ours + 96))
                )
            print("  closed hi-hat click (first 2 ms): player %+.2f dB below 10 kHz, %+.2f dB full band" % tuple(figures))
            if abs(figures[0]) > CLICK_LIMIT_DB:
                problems.append("kit %d: closed hi-hat click %+.2f dB" % (kit, figures[0]))

    # The choke: the open hi-hat alone, then cut by the closed one a beat later.
    if CLOSED_HAT in keys and OPEN_HAT in keys:
        alone_midi, choked_midi = os.path.join(work, "open%d.mid" % kit), os.path.join(work, "choke%d.mid" % kit)
        write_midi(alone_midi, [(0, keys[OPEN_HAT], 127)], 8)
        write_midi(choked_midi, [(0, keys[OPEN_HAT], 127), (1, keys[CLOSED_HAT], 127)], 8)
        closed_midi = os.path.join(work, "closed%d.mid" % kit)
        write_midi(closed_midi, [(1, keys[CLOSED_HAT], 127)], 8)
        # After the cut, 40 to 300 ms past the closed strike: what is left of the open hi-hat is
        # the choked render less the closed hi-hat alone (the player's samples repeat exactly).
        after = (int((BEAT + 0.04) * RATE), int((BEAT + 0.3) * RATE))
        render = lambda m, o: player.render(folder, sfz, m, o)
        alone = render(alone_midi, os.path.join(work, "player-open%d.wav" % kit))
        choked = render(choked_midi, os.path.join(work, "player-choke%d.wav" % kit))
        closed = render(closed_midi, os.path.join(work, "player-closed%d.wav" % kit))
        left = [[a - b for a, b in zip(c, d)] for c, d in zip(choked, closed)]
        cut = db(rms(alone, *after)) - db(rms(left, *after))
        print("  choke: the player cuts the open hi-hat by %.1f dB (40-300 ms after the closed strike)" % cut)
        if cut < CHOKE_MIN_CUT_DB:
            problems.append("kit %d: the player's choke cuts only %.1f dB" % (kit, cut))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--kits", default="0,1,2,3,4")
    parser.add_argument("--keep", help="a folder for the renders, kept for listening")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "render", "tumbalo-render")
    if not os.access(tool, os.X_OK):
        fail_setup("no tumbalo-render in %s; build it first" % args.build)
    if shutil.which("mscore3") is None:
        fail_setup("mscore3 is missing: apt-get install musescore3")
    work = args.keep or tempfile.mkdtemp(prefix="sampler-check-")
    os.makedirs(work, exist_ok=True)
    try:
        player = Player(work)
        gain = calibrate(player, work)
        print("The player's own gain: %.2f dB (calibration: 1 kHz sine, volume=0, velocity 127)" % db(gain))
        problems = []
        for kit in (int(k) for k in args.kits.split(",")):
            problems += check_kit(tool, player, work, kit, gain)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        print("sampler-check: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
