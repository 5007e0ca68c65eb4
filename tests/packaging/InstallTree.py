"""What `cmake --install` puts into a prefix: the two programs answering
--version and --help without a display, the desktop entry, the SER type, the
icon in every size and as SVG, and the manual pages."""
import gzip
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

build, prefix, version = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
shutil.rmtree(prefix, ignore_errors=True)
failures = []

out = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
if out.returncode != 0:
    sys.exit(f"cmake --install failed: {out.stderr}")

env = dict(os.environ)
env.pop("DISPLAY", None)
env.pop("WAYLAND_DISPLAY", None)
env["QT_QPA_PLATFORM"] = "xcb"  # no display: a program that opened a window would fail
for program in ("nebulka", "nebulka-cli"):
    path = os.path.join(prefix, "bin", program)
    if not os.access(path, os.X_OK):
        failures.append(f"{program} not installed")
        continue
    out = subprocess.run([path, "--version"], capture_output=True, text=True, env=env, timeout=60)
    if out.returncode != 0 or out.stdout.strip() != f"{program} {version}":
        failures.append(f"{program} --version: rc {out.returncode}, {out.stdout!r} {out.stderr!r}")
    out = subprocess.run([path, "--help"], capture_output=True, text=True, env=env, timeout=60)
    if out.returncode != 0 or not out.stdout.startswith(f"usage: {program}"):
        failures.append(f"{program} --help: rc {out.returncode}, {out.stdout[:80]!r}")

share = os.path.join(prefix, "share")
desktop = os.path.join(share, "applications", "nebulka.desktop")
if not os.path.exists(desktop):
    failures.append("no desktop entry")
elif shutil.which("desktop-file-validate"):
    out = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    if out.returncode != 0 or out.stdout.strip() or out.stderr.strip():
        failures.append(f"desktop-file-validate: {out.stdout}{out.stderr}")
else:
    print("desktop-file-validate not installed: the entry is not validated")
if os.path.exists(desktop):
    entry = open(desktop, encoding="utf-8").read()
    for key in ("Exec=nebulka %f", "Icon=nebulka", "Name=Nebulka", "Comment[cs]=", "video/x-ser", "image/fits"):
        if key not in entry:
            failures.append(f"desktop entry lacks {key}")

mime = os.path.join(share, "mime", "packages", "nebulka.xml")
try:
    types = [t.get("type") for t in ET.parse(mime).getroot()]
    if types != ["video/x-ser"]:
        failures.append(f"MIME definition holds {types}")
except (OSError, ET.ParseError) as e:
    failures.append(f"MIME definition: {e}")

icons = os.path.join(share, "icons", "hicolor")
for n in (16, 22, 24, 32, 48, 64, 128, 256, 512):
    png = os.path.join(icons, f"{n}x{n}", "apps", "nebulka.png")
    try:
        head = open(png, "rb").read(33)
        w, h, depth, colour = struct.unpack(">IIBB", head[16:26])
        if head[:8] != b"\x89PNG\r\n\x1a\n" or (w, h) != (n, n) or depth != 8 or colour != 6:
            failures.append(f"{png}: {w}x{h}, depth {depth}, colour type {colour}")
    except (OSError, struct.error) as e:
        failures.append(f"icon {n}: {e}")
try:
    root = ET.parse(os.path.join(icons, "scalable", "apps", "nebulka.svg")).getroot()
    if not root.tag.endswith("svg") or root.get("viewBox") != "0 0 256 256":
        failures.append(f"SVG icon root {root.tag} {root.get('viewBox')}")
except (OSError, ET.ParseError) as e:
    failures.append(f"SVG icon: {e}")

for page in ("nebulka.1.gz", "nebulka-cli.1.gz"):
    try:
        text = gzip.open(os.path.join(share, "man", "man1", page), "rt").read()
        if not text.startswith(".TH "):
            failures.append(f"{page} is not a manual page")
    except OSError as e:
        failures.append(f"{page}: {e}")

shutil.rmtree(prefix, ignore_errors=True)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
