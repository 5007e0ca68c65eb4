"""nebulka-cli header never loses a frame: copies never replace a file, two
files never go to one name, copies never overwrite their originals, a FIFO
is refused at once, a file still being written is refused, and a write
ended by a signal leaves the old or the new file and nothing else."""
import os
import random
import shutil
import signal
import subprocess
import sys
import time

cli, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def card(key, value):
    return (key.ljust(8) + "= " + value).ljust(80)[:80].encode()


def frame(obj, width=4, height=3):
    cards = [card("SIMPLE", "T".rjust(20)), card("BITPIX", "16".rjust(20)), card("NAXIS", "2".rjust(20)),
             card("NAXIS1", str(width).rjust(20)), card("NAXIS2", str(height).rjust(20)),
             card("OBJECT", "'" + obj + "'"), b"END".ljust(80)]
    header = b"".join(cards)
    header += b" " * (-len(header) % 2880)
    data = bytes((i * 131 + i // 4093) & 0xFF for i in range(width * height * 2)) if width * height < 10**6 \
        else (bytes(range(256)) * (width * height * 2 // 256 + 1))[:width * height * 2]
    return header + data + b"\0" * (-len(data) % 2880)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(*args, timeout=60):
    return subprocess.run([cli, "header", *args], capture_output=True, text=True, timeout=timeout)


def check(name, cond, detail=""):
    if not cond:
        failures.append(f"{name}: {detail}")


# Copies: an unrelated file of that name, two sources to one name, the
# originals themselves. Nothing is written in any of them.
mine, theirs = frame("M 31"), frame("someone else's")
n1, n2, out = (os.path.join(work, d) for d in ("n1", "n2", "out"))
write(os.path.join(n1, "m31.fits"), mine)
write(os.path.join(n2, "m31.fits"), theirs)
cases = [
    ("an existing copy", [os.path.join(n1, "m31.fits"), "--copy-to", n2], os.path.join(n2, "m31.fits")),
    ("two sources, one name", [os.path.join(n1, "m31.fits"), os.path.join(n2, "m31.fits"), "--copy-to", out],
     os.path.join(out, "m31.fits")),
    ("the originals", [os.path.join(n1, "m31.fits"), "--copy-to", n1], os.path.join(n1, "m31.fits")),
]
for name, args, named in cases:
    r = run(*args, "--set", "OBSERVER=me")
    check(name, r.returncode == 1, f"exit {r.returncode}, {r.stderr!r}")
    check(name, named in r.stderr and "nothing written" in r.stderr, r.stderr)
    check(name, read(os.path.join(n1, "m31.fits")) == mine and read(os.path.join(n2, "m31.fits")) == theirs,
          "a file changed")
    check(name, sorted(os.listdir(n1)) == ["m31.fits"] and sorted(os.listdir(n2)) == ["m31.fits"],
          f"{os.listdir(n1)} {os.listdir(n2)}")
    check(name, not os.path.exists(out) or os.listdir(out) == [], "a copy was written")
r = run(os.path.join(n1, "m31.fits"), "--copy-to", out, "--suffix", "me", "--set", "OBSERVER=me")
check("a free name", r.returncode == 0 and "1 copy written to" in r.stdout, f"{r.returncode} {r.stdout!r} {r.stderr!r}")
check("a free name", read(os.path.join(n1, "m31.fits")) == mine, "the source changed")

# A FIFO named like a FITS file: refused at once, listing and changing.
fifo = os.path.join(work, "fifo", "f.fits")
os.makedirs(os.path.dirname(fifo))
os.mkfifo(fifo)
for args in ([fifo], [fifo, "--set", "OBSERVER=me"]):
    try:
        r = run(*args, timeout=10)
        check("fifo", r.returncode == 1 and "f.fits" in r.stderr, f"{args}: exit {r.returncode}, {r.stderr!r}")
    except subprocess.TimeoutExpired:
        failures.append(f"fifo: {args} waited for a writer")

# A file still being copied into the folder: shorter than its header says.
whole = frame("M 31", 100, 100)
part = os.path.join(work, "part", "m31.fits")
write(part, whole[:2880 + 6000])
r = run(part, "--set", "OBSERVER=me")
check("still being written", r.returncode == 1 and "still being written" in r.stderr, f"{r.returncode} {r.stderr!r}")
check("still being written", read(part) == whole[:2880 + 6000], "the file changed")

# Signals at random points of an update of a 24 MB file.
big_dir = os.path.join(work, "big")
big = os.path.join(big_dir, "m31.fits")
original = frame("RUN 0", 3000, 4000)
write(big, original)
data = original[2880:]
start = time.monotonic()
r = run(big, "--set", "OBJECT=RUN 1")
span = time.monotonic() - start
check("update", r.returncode == 0 and "updated" in r.stdout, f"{r.returncode} {r.stderr!r}")
rng = random.Random(1217)
was, killed = "RUN 1", 0
for n, sig in enumerate([signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL] * 4):
    new = f"RUN {n + 2}"
    p = subprocess.Popen([cli, "header", big, "--set", f"OBJECT={new}"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(rng.uniform(0, span * 1.2))
    p.send_signal(sig)
    rc = p.wait(timeout=60)
    if rc == -sig:
        killed += 1
    elif rc != 0:
        failures.append(f"{sig.name}: exit {rc}")
    names = os.listdir(big_dir)
    check(sig.name, names == ["m31.fits"], f"left behind: {names}")
    content = read(big)
    head = content[:2880]
    now = "RUN ?"
    for i in range(0, 2880, 80):
        if head[i:i + 8] == b"OBJECT  ":
            now = head[i + 10:i + 80].decode().strip().strip("'").strip()
    check(sig.name, now in (was, new), f"header {now!r}, neither {was!r} nor {new!r}")
    check(sig.name, content[2880:] == data, "the data changed")
    was = now
check("signals", killed > 0, f"every update finished before its signal ({span:.3f} s)")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
