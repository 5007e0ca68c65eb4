"""nebulka-cli stars as a user calls it: the JSON keys, CSV rows, the star
list, the scale in arcseconds from the header, files that cannot be read and
arguments that make no sense."""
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
    return subprocess.run([cli, *args], capture_output=True, text=True, cwd=work)


a, b = os.path.join(work, "a.fits"), os.path.join(work, "b.fits")
subprocess.run([cli, "synth", work, "--size", "600x400", "--name", "a.fits"], check=True, capture_output=True)
shutil.copy(a, b)
subprocess.run([cli, "header", b, "--set", "CDELT1=-0.0005", "--set", "CDELT2=0.0005"], check=True,
               capture_output=True)

# ---- --json: one object per frame with the figures; arcseconds only where the scale is known

out = run("stars", "--json", a, b)
frames = []
try:
    frames = json.loads(out.stdout)
except ValueError as e:
    failures.append(f"--json is not JSON ({e}): {out.stdout[:200]}")
if out.returncode != 0 or len(frames) != 2:
    failures.append(f"--json: rc {out.returncode}, {len(frames)} frames, {out.stderr.strip()}")
else:
    for f in frames:
        for key in ("file", "stars", "hfr", "fwhm", "eccentricity", "background", "noise"):
            if key not in f:
                failures.append(f"--json: no \"{key}\" in {f}")
    fa, fb = frames
    if not (fa.get("stars", 0) >= 30 and 2 < fa.get("fwhm", 0) < 6 and 0 < fa.get("hfr", 0) < fa.get("fwhm", 0)
            and fa.get("noise", 0) > 0 and fa.get("background", 0) > 0):
        failures.append(f"--json: implausible figures {fa}")
    if "fwhm_arcsec" in fa:
        failures.append("--json: fwhm_arcsec given without a scale in the header")
    if abs(fb.get("fwhm_arcsec", -1) - 1.8 * fb.get("fwhm", 0)) > 0.002:
        failures.append(f"--json: fwhm_arcsec {fb.get('fwhm_arcsec')} is not 1.8 x fwhm {fb.get('fwhm')}")
    if fb.get("stars") != fa.get("stars") or fb.get("fwhm") != fa.get("fwhm"):
        failures.append("--json: the same pixels with other cards give other figures")

# ---- --csv: a header row and a row per frame; --list: a row per star

out = run("stars", "--csv", a, b)
rows = out.stdout.splitlines()
if out.returncode != 0 or len(rows) != 3 or not rows[0].startswith("file,stars,hfr,fwhm,eccentricity"):
    failures.append(f"--csv: rc {out.returncode}, rows {rows[:3]}")
elif rows[1].split(",")[1] != str(frames[0]["stars"] if frames else None):
    failures.append(f"--csv and --json differ in the count: {rows[1]}")

out = run("stars", "--json", "--list", a)
try:
    listed = json.loads(out.stdout)[0]["list"]
    good = [s for s in listed if not set(s["flags"]) - {"moments"}]
    if len(good) != frames[0]["stars"] or any(not (0 <= s["x"] < 600 and 0 <= s["y"] < 400) for s in listed):
        failures.append(f"--list: {len(good)} unflagged of {len(listed)}, count {frames[0]['stars']}")
except (ValueError, KeyError, IndexError) as e:
    failures.append(f"--json --list: {e}: {out.stdout[:200]}")

out = run("stars", "--list", a)
if out.returncode != 0 or len(out.stdout.splitlines()) < 2 or " flags " not in out.stdout:
    failures.append(f"--list (text): rc {out.returncode}: {out.stdout[:200]}")

# ---- a file that cannot be read: reported, exit code 1, the other files still measured

out = run("stars", "--json", os.path.join(work, "missing.fits"), a)
try:
    got = json.loads(out.stdout)
    if out.returncode != 1 or len(got) != 2 or "error" not in got[0] or got[1].get("stars") != frames[0]["stars"]:
        failures.append(f"missing file: rc {out.returncode}, {got}")
except ValueError:
    failures.append(f"missing file: --json output is not JSON: {out.stdout[:200]}")

# ---- arguments that make no sense: exit code 2

for args in ((), ("--json", "--csv", a), ("--bogus", a), ("--threshold", "zero", a), ("--threshold",)):
    out = run("stars", *args)
    if out.returncode != 2:
        failures.append(f"stars {args}: rc {out.returncode}, expected 2")
if run("stars", "--help").returncode != 0:
    failures.append("stars --help: not 0")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
