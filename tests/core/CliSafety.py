"""nebulka-cli with hostile input: header cards with terminal escape sequences
and bytes that are not UTF-8 stay harmless in text mode and give valid JSON;
an unsupported BITPIX for synth is named as such."""
import json
import os
import shutil
import subprocess
import sys

cli, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def card(key, value):
    text = key.ljust(8).encode() + b"= " + value
    return text.ljust(80, b" ")[:80]


# A 2 x 2 16-bit image whose cards carry a window-title sequence, a clear
# screen, an 8-bit CSI and raw 0xFF bytes.
cards = [card("SIMPLE", b"T".rjust(20)), card("BITPIX", b"16".rjust(20)), card("NAXIS", b"2".rjust(20)),
         card("NAXIS1", b"2".rjust(20)), card("NAXIS2", b"2".rjust(20)),
         card("OBJECT", b"'\x1b]0;pwned\x07\x1b[2J'"),
         card("OBSERVER", b"'\xc2\x9b31m \xff\xfe end'"),
         card("TELESCOP", b"'Plze\xc5\x88'"),
         b"END".ljust(80)]
header = b"".join(cards)
header += b" " * (-len(header) % 2880)
path = os.path.join(work, "hostile.fits")
with open(path, "wb") as f:
    f.write(header + b"\0" * 2880)

text = subprocess.run([cli, "info", path], capture_output=True)
out = text.stdout
if text.returncode != 0:
    failures.append(f"info: exit {text.returncode} {text.stderr!r}")
try:
    decoded = out.decode("utf-8")
except UnicodeDecodeError as e:
    failures.append(f"info: output is not UTF-8: {e}")
    decoded = out.decode("latin-1")
for ch in decoded:
    if (ord(ch) < 0x20 and ch != "\n") or 0x7F <= ord(ch) <= 0x9F:
        failures.append(f"info: control character U+{ord(ch):04X} in {out!r}")
        break
if "Plzeň" not in decoded:
    failures.append(f"info: valid UTF-8 must pass: {out!r}")
if "\\x1b]0;pwned" not in decoded:
    failures.append(f"info: the escape must show as text: {out!r}")

js = subprocess.run([cli, "info", path, "--json"], capture_output=True)
try:
    d = json.loads(js.stdout.decode("utf-8"))
    values = {c["key"]: c["value"] for c in d["header"]}
    if "\x1b]0;pwned\x07" not in values.get("OBJECT", ""):
        failures.append(f"json: OBJECT {values.get('OBJECT')!r}")
    if "\u00ff\u00fe" not in values.get("OBSERVER", ""):
        failures.append(f"json: OBSERVER {values.get('OBSERVER')!r}")
    if "Plzeň" not in values.get("TELESCOP", ""):
        failures.append(f"json: TELESCOP {values.get('TELESCOP')!r}")
except (UnicodeDecodeError, ValueError) as e:
    failures.append(f"json: not valid JSON in UTF-8: {e}: {js.stdout!r}")

# synth names a BITPIX it cannot write, and writes nothing.
for bitpix in ("64", "-16", "7"):
    r = subprocess.run([cli, "synth", work, "--size", "4x4", "--bitpix", bitpix, "--name", "x.fits"],
                       capture_output=True, text=True)
    if r.returncode != 2 or f"BITPIX {bitpix}" not in r.stderr or "cannot write" in r.stderr:
        failures.append(f"synth --bitpix {bitpix}: exit {r.returncode}, {r.stderr!r}")
    if os.path.exists(os.path.join(work, "x.fits")):
        failures.append(f"synth --bitpix {bitpix}: a file was written")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
