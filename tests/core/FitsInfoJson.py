"""nebulka-cli info --json: well-formed JSON with header cards and channel figures."""
import json
import os
import shutil
import subprocess
import sys

cli, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)


def info(path):
    out = subprocess.run([cli, "info", path, "--json"], capture_output=True, text=True)
    return out.returncode, json.loads(out.stdout)


failures = []
for bitpix, kind in ((16, 3), (-32, 10), (8, 2)):
    name = f"f{bitpix}.fits"
    subprocess.run([cli, "synth", work, "--size", "40x30", "--bitpix", str(bitpix), "--name", name], check=True,
                   capture_output=True)
    rc, d = info(os.path.join(work, name))
    if rc != 0 or d["error_code"] != 0 or d["data_kind"] != kind:
        failures.append(f"{name}: load {d}")
        continue
    keys = [c["key"] for c in d["header"]]
    if keys[:5] != ["SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2"]:
        failures.append(f"{name}: cards {keys}")
    ch = d["channels"]
    if len(ch) != 1 or ch[0]["count"] != 1200 or not (ch[0]["min"] <= ch[0]["mean"] <= ch[0]["max"]):
        failures.append(f"{name}: channels {ch}")

with open(os.path.join(work, "junk.fits"), "wb") as f:
    f.write(b"x" * 3000)
rc, d = info(os.path.join(work, "junk.fits"))
if rc == 0 or d["error_code"] != 1 or "channels" in d:
    failures.append(f"junk.fits: {d}")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
