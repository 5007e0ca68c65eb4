"""nebulka-cli on SER videos: the sample folder's videos, info with the usable
frame count and frame 1's figures, render of a chosen frame, a capture cut
short, and a frame past the end."""
import json
import os
import shutil
import subprocess
import sys

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, text=True)


written = run("synth", work).stdout.split()
mono = os.path.join(work, "Jupiter_mono16.ser")
rggb = os.path.join(work, "Jupiter_rggb8.ser")
for path in (mono, rggb):
    if path not in written:
        failures.append(f"synth did not write {path}: {written}")


def info(path):
    out = run("info", path, "--json")
    try:
        return out.returncode, json.loads(out.stdout)
    except ValueError:
        failures.append(f"info {path}: not JSON: {out.stdout!r}")
        return out.returncode, {}


rc, j = info(mono)
if rc != 0 or j.get("kind") != "SER" or j.get("frame_count") != 48 or j.get("data_kind") != 3:
    failures.append(f"info mono: rc {rc}, {j}")
rows = {h["key"]: h["value"] for h in j.get("header", [])}
if len(j.get("header", [])) != 13 or rows.get("Frames count") != "48" or rows.get("Endian") != "0":
    failures.append(f"info mono header: {j.get('header')}")
if not j.get("channels") or j["channels"][0]["max"] <= j["channels"][0]["min"]:
    failures.append(f"info mono: figures of frame 1 missing: {j.get('channels')}")
rc, j = info(rggb)
if rc != 0 or j.get("frame_count") != 40 or j.get("data_kind") != 0:
    failures.append(f"info rggb: rc {rc}, {j}")

# A capture cut short: the header still says 48, the usable count is what the file holds.
frame_bytes = 320 * 240 * 2
with open(mono, "rb") as f:
    data = f.read(178 + 10 * frame_bytes + 100)
cut = os.path.join(work, "cut.ser")
with open(cut, "wb") as f:
    f.write(data)
rc, j = info(cut)
if rc != 0 or j.get("frame_count") != 10:
    failures.append(f"info cut: rc {rc}, {j}")
text = run("info", cut).stdout
if "frames:     10" not in text:
    failures.append(f"info cut text: {text!r}")

# render --frame N: each frame of its own, the last one readable, none past the end.
outs = []
for n in ("1", "48"):
    out = os.path.join(work, f"f{n}.png")
    r = run("render", mono, "--frame", n, "-o", out)
    if r.returncode != 0 or not os.path.exists(out):
        failures.append(f"render --frame {n}: rc {r.returncode}, {r.stderr}")
    outs.append(open(out, "rb").read() if os.path.exists(out) else b"")
if outs[0] == outs[1]:
    failures.append("render --frame 1 and --frame 48 gave the same picture")
r = run("render", mono, "--frame", "49", "-o", os.path.join(work, "x.png"))
if r.returncode != 2 or "48 frames" not in r.stderr or os.path.exists(os.path.join(work, "x.png")):
    failures.append(f"render --frame 49: rc {r.returncode}, {r.stderr}")
r = run("render", rggb, "--frame", "40", "--bayer", "RGGB", "--rotate", "90", "-o", os.path.join(work, "c.jpg"))
if r.returncode != 0:
    failures.append(f"render rggb --frame 40: rc {r.returncode}, {r.stderr}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
