"""nebulka-cli watch as a monitor over SSH would run it: frames written in
slow pieces and renamed into place are reported once each when whole, a
file there before is not, the rendered picture is replaced whole, and
SIGTERM ends it with nothing half-written."""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
source, folder, out = (os.path.join(work, d) for d in ("source", "folder", "out"))
for d in (source, folder, out):
    os.makedirs(d)
failures = []

subprocess.run([cli, "synth", source, "--size", "600x400", "--name", "a.fits"], check=True, capture_output=True)
subprocess.run([cli, "synth", source, "--size", "300x200", "--name", "b.fits"], check=True, capture_output=True)
shutil.copy(os.path.join(source, "b.fits"), os.path.join(folder, "before.fits"))

watch = subprocess.Popen([cli, "watch", folder, "--json", "--render", os.path.join(out, "live.jpg"), "--width", "200"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
lines = []


def read_lines(count, seconds):
    end = time.time() + seconds
    while len(lines) < count and time.time() < end:
        ready, _, _ = select.select([watch.stdout], [], [], 0.2)
        if ready:
            line = watch.stdout.readline()
            if not line:
                break
            lines.append(line)


time.sleep(0.5)
# a.fits in three pieces, with pauses inside the header and inside the data
data = open(os.path.join(source, "a.fits"), "rb").read()
with open(os.path.join(folder, "a.fits"), "wb") as f:
    for start, end in ((0, 1000), (1000, 50000), (50000, len(data))):
        f.write(data[start:end])
        f.flush()
        time.sleep(0.4)
read_lines(1, 30)
# b.fits written under a hidden name and renamed into place
shutil.copy(os.path.join(source, "b.fits"), os.path.join(folder, ".b.part"))
os.rename(os.path.join(folder, ".b.part"), os.path.join(folder, "b.fits"))
read_lines(2, 30)

watch.send_signal(signal.SIGTERM)
try:
    rc = watch.wait(30)
except subprocess.TimeoutExpired:
    watch.kill()
    rc = "hung"
err = watch.stderr.read()
read_lines(10, 0.5)
if rc != 0:
    failures.append(f"SIGTERM: exit {rc}, stderr {err.strip()}")
frames = []
for line in lines:
    try:
        frames.append(json.loads(line))
    except ValueError:
        failures.append(f"not a JSON line: {line!r}")
names = [f.get("file") for f in frames]
if names != ["a.fits", "b.fits"]:
    failures.append(f"reported {names}, expected a.fits then b.fits once each (before.fits never)")
for f in frames:
    if "error" in f or f.get("size") != os.path.getsize(os.path.join(folder, f.get("file", "?"))):
        failures.append(f"reported before whole or with an error: {f}")
    for key in ("median", "stars", "hfr", "fwhm", "eccentricity", "background", "noise"):
        if key not in f:
            failures.append(f"no \"{key}\" in {f}")
if sorted(os.listdir(out)) != ["live.jpg"]:
    failures.append(f"the render folder holds {sorted(os.listdir(out))}")
elif open(os.path.join(out, "live.jpg"), "rb").read(3) != b"\xff\xd8\xff":
    failures.append("live.jpg is not a JPEG")

# a folder that does not exist: exit 1 with a message
missing = subprocess.run([cli, "watch", os.path.join(work, "nowhere")], capture_output=True, text=True, timeout=30)
if missing.returncode != 1 or "cannot watch" not in missing.stderr:
    failures.append(f"missing folder: rc {missing.returncode}, {missing.stderr.strip()}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
