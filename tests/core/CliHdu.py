"""nebulka-cli --hdu N: the image HDUs of multi-extension files as astropy
counts them (0 the primary), each one read by info, render, median and
header, and a clear refusal of an HDU that holds no image."""
import json
import os
import shutil
import struct
import subprocess
import sys

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []
# The Debian interpreter, whose astropy (python3-astropy) is the reference.
ASTROPY_PYTHON = "/usr/bin/python3"
ASTROPY_DATA = "/usr/lib/python3/dist-packages/astropy/io/fits/tests/data/"


def run(*args):
    return subprocess.run([cli, *args], capture_output=True, text=True, cwd=work)


def card(key, value=None):
    text = key.ljust(8) + ("= " + str(value).rjust(20) if value is not None else "")
    return text.ljust(80)[:80]


def header(cards):
    text = "".join(cards) + "END".ljust(80)
    return (text + " " * (-len(text) % 2880)).encode("ascii")


def pad(data):
    return data + b"\0" * (-len(data) % 2880)


def extension(xtension, bitpix, width, height, *extra):
    return header([card("XTENSION", f"'{xtension}'"), card("BITPIX", bitpix), card("NAXIS", 2),
                   card("NAXIS1", width), card("NAXIS2", height), card("PCOUNT", 0), card("GCOUNT", 1), *extra])


# HDU 0: 4 x 3 16-bit; 1: a binary table; 2: 5 x 2 float "SCI"; 3: 3 x 7 bytes "ERR".
a = [100 * i - 500 for i in range(12)]
c = bytes(range(10, 31))
mef = os.path.join(work, "three.fits")
with open(mef, "wb") as f:
    f.write(header([card("SIMPLE", "T"), card("BITPIX", 16), card("NAXIS", 2), card("NAXIS1", 4), card("NAXIS2", 3),
                    card("EXTEND", "T")]) + pad(struct.pack(">12h", *a)))
    f.write(extension("BINTABLE", 8, 4, 2, card("TFIELDS", 1), card("TFORM1", "'1J'")) + pad(b"\1" * 8))
    f.write(extension("IMAGE", -32, 5, 2, card("EXTNAME", "'SCI'")) + pad(struct.pack(">10f", *range(10))))
    f.write(extension("IMAGE", 8, 3, 7, card("EXTNAME", "'ERR'")) + pad(c))

# The reference: astropy's HDU numbers and image shapes, and the cards of HDU 1.
REFERENCE = r"""
import json, sys
from astropy.io import fits
out = {}
for path in sys.argv[1:]:
    with fits.open(path) as hdul:
        out[path] = {"images": [[i, list(h.data.shape)] for i, h in enumerate(hdul)
                                if h.is_image and h.data is not None and h.data.ndim in (2, 3)],
                     "cards1": [c.image.rstrip() for c in hdul[1].header.cards] if len(hdul) > 1 else []}
print(json.dumps(out))
"""
real = [os.path.join(ASTROPY_DATA, n) for n in ("test0.fits", "compressed_image.fits", "o4sp040b0_raw.fits")]
ref = subprocess.run([ASTROPY_PYTHON, "-c", REFERENCE, mef, *real], capture_output=True, text=True)
if ref.returncode != 0:
    print("astropy (python3-astropy, scripts/install-deps --test) could not be run: " + ref.stderr)
    sys.exit(1)
reference = json.loads(ref.stdout)

# ---- info lists the image HDUs as astropy finds them, and reads each one

for path, r in reference.items():
    name = os.path.basename(path)
    out = run("info", path, "--json")
    info = json.loads(out.stdout) if out.returncode == 0 else {}
    listed = info.get("image_hdus")
    if listed != [i for i, _ in r["images"]]:
        failures.append(f"{name}: image_hdus {listed}, astropy {r['images']}")
    for index, shape in r["images"]:
        out = run("info", path, "--json", "--hdu", str(index))
        one = json.loads(out.stdout) if out.returncode == 0 else {}
        if one.get("hdu") != index or [one.get("height"), one.get("width")] != shape[-2:]:
            failures.append(f"{name} --hdu {index}: rc {out.returncode}, hdu {one.get('hdu')}, "
                            f"{one.get('width')} x {one.get('height')}, astropy {shape}; {out.stderr.strip()}")

# Figures of the chosen HDU: 16-bit samples are held as stored + 32768, bytes as they are.
figures = {0: (min(a) + 32768, max(a) + 32768), 3: (10, 30)}
for index, (lo, hi) in figures.items():
    out = run("info", mef, "--json", "--hdu", str(index))
    ch = json.loads(out.stdout)["channels"][0] if out.returncode == 0 else {}
    if (ch.get("min"), ch.get("max")) != (lo, hi):
        failures.append(f"info --hdu {index}: min/max {ch.get('min')}/{ch.get('max')}, want {lo}/{hi}")
    med = run("median", "--hdu", str(index), mef)
    if med.returncode != 0 or f"min {lo}  max {hi}" not in med.stdout:
        failures.append(f"median --hdu {index}: rc {med.returncode}, {med.stdout.strip()} {med.stderr.strip()}")

# ---- render --hdu draws that HDU's image (the PNG's width from its IHDR)

for index, width in ((0, 4), (2, 5), (3, 3)):
    png = os.path.join(work, f"hdu{index}.png")
    out = run("render", mef, "-o", png, "--hdu", str(index))
    got = struct.unpack(">I", open(png, "rb").read()[16:20])[0] if out.returncode == 0 else None
    if got != width:
        failures.append(f"render --hdu {index}: rc {out.returncode}, width {got}, want {width}; {out.stderr.strip()}")

# ---- header --hdu lists the cards of any HDU as stored, as astropy reads them

out = run("header", mef, "--hdu", "1")
if out.returncode != 0 or out.stdout.splitlines() != reference[mef]["cards1"]:
    failures.append(f"header --hdu 1: rc {out.returncode}\n{out.stdout}\nastropy: {reference[mef]['cards1']}")

# ---- a bad N: exit 1 with a clear message, 2 for what is not a number or a change of an HDU's header

bad = [
    (("info", mef, "--hdu", "1"), 1, "HDU 1 holds no image"),
    (("info", mef, "--hdu", "1"), 1, "image HDUs of"),
    (("info", mef, "--hdu", "9"), 1, "has 4 HDUs (0 to 3), no HDU 9"),
    (("render", mef, "-o", os.path.join(work, "x.png"), "--hdu", "1"), 1, "holds no image"),
    (("median", "--hdu", "7", mef), 1, "no HDU 7"),
    (("header", mef, "--hdu", "4"), 1, "no HDU 4"),
    (("info", os.path.join(ASTROPY_DATA, "test0.fits"), "--hdu", "0"), 1, "HDU 0 holds no image"),
    (("info", mef, "--hdu", "-1"), 2, "--hdu wants an HDU number"),
    (("render", mef, "-o", os.path.join(work, "x.png"), "--hdu", "two"), 2, "--hdu wants an HDU number"),
    (("header", mef, "--hdu", "2", "--set", "OBJECT=M31"), 2, "only the primary header can be changed"),
]
for args, rc, said in bad:
    out = run(*args)
    if out.returncode != rc or said not in out.stderr:
        failures.append(f"{' '.join(args[:1] + args[2:])}: rc {out.returncode} (want {rc}), stderr {out.stderr.strip()!r}")
if os.path.exists(os.path.join(work, "x.png")):
    failures.append("a refused render wrote its picture")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
