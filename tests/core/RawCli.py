"""nebulka-cli on a camera raw file: info shows the preview (kind 17) with its
EXIF rows by default and the developed data (kind 16) with --raw; render
writes either; without LibRaw both say so with load error 2."""
import json
import os
import shutil
import subprocess
import sys

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def run(*args, env=None):
    return subprocess.run([cli, *args], capture_output=True, text=True, cwd=work, env=env)


subprocess.run([cli, "synth", work], check=True, capture_output=True)
dng = os.path.join(work, "IMG_0042_M45.dng")
before = open(dng, "rb").read()


def info(*extra, env=None):
    r = run("info", dng, "--json", *extra, env=env)
    try:
        return r.returncode, json.loads(r.stdout)
    except json.JSONDecodeError:
        failures.append(f"info {extra}: not JSON: {r.stdout!r} {r.stderr!r}")
        return r.returncode, {}


rc, preview = info()
rows = {h["key"]: h["value"] for h in preview.get("header", [])}
if rc != 0 or preview.get("data_kind") != 17 or preview.get("width") != 1000 or preview.get("height") != 700:
    failures.append(f"info preview: rc {rc}, {preview}")
if rows.get("ExposureTime") != "120 s" or rows.get("Model") != "Nebulka Sample DSLR":
    failures.append(f"info preview rows: {rows}")
if preview.get("exif_orientation") != 1:
    failures.append(f"info preview orientation: {preview.get('exif_orientation')}")

rc, raw = info("--raw")
if rc != 0 or raw.get("data_kind") != 16 or raw.get("width") != 1000 or raw.get("range_class") != 1:
    failures.append(f"info --raw: rc {rc}, {raw}")

for extra, name in (((), "preview.jpg"), (("--raw",), "raw.png")):
    out = os.path.join(work, name)
    r = run("render", dng, "-o", out, "--width", "200", *extra)
    if r.returncode != 0 or not os.path.getsize(out):
        failures.append(f"render {extra}: rc {r.returncode}, {r.stderr.strip()}")

# Without the library: load error 2 and its text, nothing written.
env = dict(os.environ, NEBULKA_LIBRAW="none")
rc, missing = info(env=env)
if rc != 1 or missing.get("error_code") != 2 or missing.get("error") != "Library LibRAW not found":
    failures.append(f"info without LibRaw: rc {rc}, {missing}")
out = os.path.join(work, "none.jpg")
r = run("render", dng, "-o", out, env=env)
if r.returncode != 1 or os.path.exists(out):
    failures.append(f"render without LibRaw: rc {r.returncode}, {r.stderr.strip()}")

if open(dng, "rb").read() != before:
    failures.append("the raw file changed")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
