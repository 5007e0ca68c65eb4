"""nebulka-cli commands as a user calls them: the defaults of render's
automatic stretch, help and option-like arguments, files that cannot be read."""
import json
import os
import re
import shutil
import subprocess
import sys

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def run(*args, cwd=work):
    return subprocess.run([cli, *args], capture_output=True, text=True, cwd=cwd)


# ---- render --auto takes the program's default percentiles (1 per mille, 99 %)

frame = os.path.join(work, "frame.fits")
subprocess.run([cli, "synth", work, "--size", "120x80", "--bitpix", "16", "--name", "frame.fits"], check=True,
               capture_output=True)


def render_limits(*extra):
    out = run("render", frame, "-o", os.path.join(work, "out.png"), "--timings", *extra)
    m = re.search(r"limits (\d+)\.\.(\d+)", out.stderr)
    if out.returncode != 0 or not m:
        failures.append(f"render {extra}: rc {out.returncode}, {out.stderr.strip()}")
        return None
    return int(m.group(1)), int(m.group(2))


default = render_limits()
for extra in ((), ("--auto",)):
    if render_limits(*extra) != render_limits("--percentiles", "1", "99"):
        failures.append(f"render {extra} does not use the percentiles 1 99")
if default is not None and default == render_limits("--percentiles", "0", "99.9"):
    failures.append(f"render --percentiles 0 99.9 gives the default limits {default}")

# ---- render --auto-mtf: shadows below the background, the top of the range, a midtones curve

out = run("render", frame, "-o", os.path.join(work, "mtf.png"), "--timings", "--auto-mtf")
m = re.search(r"limits (\d+)\.\.(\d+); midtones ([0-9.]+)", out.stderr)
if out.returncode != 0 or not m or int(m.group(2)) != 65535 or not 0 < float(m.group(3)) < 0.5 \
        or default is None or int(m.group(1)) >= default[1]:
    failures.append(f"render --auto-mtf: rc {out.returncode}, {out.stderr.strip()}")

# ---- render --width of the image's own width writes the file render writes without it
# (a grey picture stays a one-channel JPEG however it is reached)

for name in ("own.jpg", "own.png"):
    plain, sized = os.path.join(work, "plain_" + name), os.path.join(work, "sized_" + name)
    a = run("render", frame, "-o", plain)
    b = run("render", frame, "-o", sized, "--width", "120")
    if a.returncode != 0 or b.returncode != 0 or open(plain, "rb").read() != open(sized, "rb").read():
        failures.append(f"render --width 120 of a 120-pixel-wide frame ({name}) differs from render without --width")

# ---- render --first-row: bottom mirrors a frame top-bottom unless its ROWORDER card says otherwise

def render_bytes(path, name, *extra):
    target = os.path.join(work, name)
    out = run("render", path, "-o", target, *extra)
    if out.returncode != 0:
        failures.append(f"render {name} {extra}: rc {out.returncode}, {out.stderr.strip()}")
        return None
    with open(target, "rb") as f:
        return f.read()


rows_top = render_bytes(frame, "rows_top.png")
if rows_top is None or rows_top != render_bytes(frame, "rows_top2.png", "--first-row", "top"):
    failures.append("render --first-row top differs from the default")
rows_bottom = render_bytes(frame, "rows_bottom.png", "--first-row", "bottom")
if rows_bottom is None or rows_bottom == rows_top or rows_bottom != render_bytes(frame, "flip_v.png", "--flip", "v"):
    failures.append("render --first-row bottom is not the frame mirrored top-bottom")
for card, same_as in (("'TOP-DOWN'", rows_top), ("'BOTTOM-UP'", rows_bottom)):
    word = card.strip("'").lower()
    out = run("header", frame, "--set", "ROWORDER=" + card, "--copy-to", os.path.join(work, "carded"), "--prefix", word)
    if out.returncode != 0:
        failures.append(f"header --set ROWORDER={card}: rc {out.returncode}, {out.stderr.strip()}")
    carded = os.path.join(work, "carded", word + "_frame.fits")
    for setting in ("top", "bottom"):
        if render_bytes(carded, "carded.png", "--first-row", setting) != same_as:
            failures.append(f"render --first-row {setting} of a frame with ROWORDER = {card} does not follow the card")
if run("render", frame, "-o", os.path.join(work, "x.png"), "--first-row", "left").returncode != 2:
    failures.append("render --first-row left is not refused with exit code 2")

# ---- render --unlinked: a grey frame is stretched as without it; a debayered one renders

plain_png, unlinked_png = os.path.join(work, "plain.png"), os.path.join(work, "unlinked.png")
a = run("render", frame, "-o", plain_png)
b = run("render", frame, "-o", unlinked_png, "--unlinked")
if a.returncode != 0 or b.returncode != 0 or open(plain_png, "rb").read() != open(unlinked_png, "rb").read():
    failures.append(f"render --unlinked of a grey frame: rc {b.returncode}, {b.stderr.strip()}, or another picture")
for extra in ((), ("--auto-mtf",)):
    out = run("render", frame, "-o", os.path.join(work, "bayer.png"), "--bayer", "RGGB", "--unlinked", *extra)
    if out.returncode != 0:
        failures.append(f"render --bayer RGGB --unlinked {extra}: rc {out.returncode}, {out.stderr.strip()}")

# ---- a tile-compressed copy reads, renders and lists like its original

fpack = shutil.which("fpack")
if not fpack:
    failures.append("fpack not found (Debian package libcfitsio-bin, scripts/install-deps --test)")
else:
    packed = os.path.join(work, "frame.fits.fz")
    subprocess.run([fpack, "-O", packed, frame], check=True, capture_output=True)
    plain_info, packed_info = run("info", frame, "--json"), run("info", packed, "--json")
    try:
        a, b = json.loads(plain_info.stdout), json.loads(packed_info.stdout)
        same = all(a[k] == b[k] for k in ("width", "height", "data_kind")) and b["error_code"] == 0
    except (ValueError, KeyError):
        same = False
    if packed_info.returncode != 0 or not same:
        failures.append(f"info {packed}: rc {packed_info.returncode}, {packed_info.stdout[:300]!r}")
    if run("render", packed, "-o", os.path.join(work, "fz.png")).returncode != 0:
        failures.append(f"render {packed} failed")
    # The library that decodes it is opened only when such a file is read:
    # without it the file is refused with a clear error and plain files read.
    bare = dict(os.environ, NEBULKA_CFITSIO="none")
    refused = subprocess.run([cli, "info", packed], capture_output=True, text=True, env=bare)
    plain = subprocess.run([cli, "info", frame], capture_output=True, text=True, env=bare)
    if refused.returncode != 1 or "Cannot read file" not in refused.stdout or plain.returncode != 0:
        failures.append(f"without cfitsio: {refused.returncode} {refused.stdout[-200:]!r}, plain {plain.returncode}")

# ---- every command answers --help and -h with its usage; nothing is created,
# and an argument that starts with "-" is never taken for a file or folder

sandbox = os.path.join(work, "sandbox")
os.makedirs(sandbox)


def created():
    return sorted(os.listdir(sandbox))


for command in ("info", "render", "median", "bench", "synth", "icon", "header"):
    for flag in ("--help", "-h"):
        try:
            out = subprocess.run([cli, command, flag], capture_output=True, text=True, cwd=sandbox, timeout=60)
        except subprocess.TimeoutExpired:
            failures.append(f"{command} {flag} did not answer within a minute")
            continue
        if out.returncode != 0 or not out.stdout.startswith(f"usage: nebulka-cli {command}"):
            failures.append(f"{command} {flag}: rc {out.returncode}, stdout {out.stdout[:60]!r}")
        if created():
            failures.append(f"{command} {flag} created {created()}")
            shutil.rmtree(sandbox)
            os.makedirs(sandbox)

for args in (("synth", "--bogus"), ("synth", "-"), ("synth", "-x", "--size", "8x8"),
             ("synth", "out", "--size", "8x8", "--name", "-n.fits"), ("synth", "out", "--size"),
             ("info", "-x"), ("info", "--jsn"), ("median", "-q"),
             ("render", "--bogus", "-o", "a.png"), ("render", frame, "-o", "-a.png"),
             ("header",), ("header", frame, "--set"), ("header", frame, "--prefix", "p", "--set", "A=1")):
    out = subprocess.run([cli, *args], capture_output=True, text=True, cwd=sandbox, timeout=60)
    if out.returncode != 2 or "usage: nebulka-cli" not in out.stderr:
        failures.append(f"{' '.join(args)}: rc {out.returncode}, stderr {out.stderr[:80]!r}")
    if created():
        failures.append(f"{' '.join(args)} created {created()}")
        shutil.rmtree(sandbox)
        os.makedirs(sandbox)

# ---- info on a file that cannot be read says so, as text and as JSON

for target in (os.path.join(work, "missing.fits"), work):
    out = run("info", target)
    if out.returncode == 0 or "file bytes" in out.stdout or f"cannot read {target}" not in out.stderr:
        failures.append(f"info {target}: rc {out.returncode}, {out.stdout!r} {out.stderr!r}")
    out = run("info", target, "--json")
    try:
        d = json.loads(out.stdout)
    except ValueError:
        d = None
    if out.returncode == 0 or not d or d["error_code"] != 3 or d["file_bytes"] is not None \
            or "cannot read" not in d["error"].lower():
        failures.append(f"info {target} --json: rc {out.returncode}, {out.stdout!r}")

# ---- header: set, delete and copy; refused cards touch nothing


def cards(path):
    out = run("header", path)
    return out.stdout.splitlines() if out.returncode == 0 else [f"rc {out.returncode}"]


with open(frame, "rb") as f:
    original = f.read()
out = run("header", frame, "--set", "object=M 42", "--set", "EXPTIME=30 / seconds", "--copy-to",
          os.path.join(work, "copies"), "--prefix", "new")
copy = os.path.join(work, "copies", "new_frame.fits")
listed = cards(copy)
if out.returncode != 0 or "OBJECT  = 'M 42    '" not in listed or \
        not any(c.startswith("EXPTIME =                   30 / seconds") for c in listed):
    failures.append(f"header --set --copy-to: rc {out.returncode} {out.stderr!r} {listed}")
with open(frame, "rb") as f:
    if f.read() != original:
        failures.append("header --copy-to changed its source")
out = run("header", copy, "--delete", "EXPTIME")
if out.returncode != 0 or any(c.startswith("EXPTIME") for c in cards(copy)) or "updated" not in out.stdout:
    failures.append(f"header --delete: rc {out.returncode} {out.stdout!r} {out.stderr!r}")
for bad in (("--set", "NAXIS1=3"), ("--delete", "BITPIX"), ("--set", "TOOLONGKEY=1"), ("--set", "NOVALUE")):
    out = run("header", frame, *bad)
    with open(frame, "rb") as f:
        unchanged = f.read() == original
    if out.returncode != 2 or not unchanged or not out.stderr:
        failures.append(f"header {bad}: rc {out.returncode}, unchanged {unchanged}, {out.stderr!r}")
out = run("header", os.path.join(work, "missing.fits"), "--set", "A=1")
if out.returncode != 1 or "missing.fits" not in out.stderr:
    failures.append(f"header on a missing file: rc {out.returncode} {out.stderr!r}")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
