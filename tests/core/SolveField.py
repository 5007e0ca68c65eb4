"""nebulka-cli solve against a frame made from the index's own stars: the
stars of an installed astrometry.net index around a known centre are drawn
through a known TAN projection (scale, rotation), the frame is solved and
the solution written into its header; the centre must come back within
2 arcseconds and the scale within 0.1 %. Skipped (77) where solve-field,
an index package or astropy is missing."""
import glob
import json
import math
import os
import shutil
import subprocess
import sys

try:
    import numpy as np
    from astropy.io import fits
    from astropy.wcs import WCS
except ImportError:
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    print("astropy is not installed: skipped")
    sys.exit(77)

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
if not shutil.which("solve-field") or not shutil.which("query-starkd"):
    print("astrometry.net is not installed: skipped")
    sys.exit(77)
# The Tycho-2 index of quads of about a degree (astrometry-data-tycho2-10-19).
indexes = sorted(glob.glob("/usr/share/astrometry/index-tycho2-10*.fits"))
if not indexes:
    print("no index file astrometry-data-tycho2-10-19: skipped")
    sys.exit(77)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

W, H = 900, 600
RA0, DEC0, SCALE, ROT = 83.8, -5.4, 14.0, 20.0  # degrees, arcsec per pixel, north's turn
truth = WCS(naxis=2)
truth.wcs.ctype = ["RA---TAN", "DEC--TAN"]
truth.wcs.crval = [RA0, DEC0]
truth.wcs.crpix = [(W + 1) / 2, (H + 1) / 2]
c, s = math.cos(math.radians(ROT)), math.sin(math.radians(ROT))
d = SCALE / 3600
truth.wcs.cd = [[-d * c, -d * s], [-d * s, d * c]]

stars = os.path.join(work, "stars.fits")
subprocess.run(["query-starkd", "-r", str(RA0), "-d", str(DEC0), "-R", "3", "-T", "-o", stars, indexes[0]],
               check=True, capture_output=True)
table = fits.getdata(stars, 1)
ra, dec = np.asarray(table["RA"], float), np.asarray(table["DEC"], float)
mag = np.asarray(table["MAG_VT"], float) if "MAG_VT" in table.names else np.full(len(ra), 9.0)
x, y = truth.all_world2pix(ra, dec, 1)
inside = (x > 3) & (x < W - 3) & (y > 3) & (y < H - 3)
print(f"{inside.sum()} index stars in the frame")
if inside.sum() < 12:
    print("too few index stars in the frame")
    sys.exit(1)

rng = np.random.default_rng(7)
image = rng.normal(1000, 10, (H, W))
yy, xx = np.mgrid[0:H, 0:W]
for sx, sy, m in zip(x[inside], y[inside], mag[inside]):
    flux = 2e5 * 10 ** (-0.4 * (m - 8))
    x0, y0 = int(sx), int(sy)
    sl = (slice(max(0, y0 - 8), y0 + 9), slice(max(0, x0 - 8), x0 + 9))
    # FITS pixel (1, 1) is array element [0, 0].
    image[sl] += flux / (2 * math.pi * 1.6 ** 2) * np.exp(
        -((xx[sl] + 1 - sx) ** 2 + (yy[sl] + 1 - sy) ** 2) / (2 * 1.6 ** 2))
frame = os.path.join(work, "field.fits")
header = fits.Header()
# What a capture program writes: the pointing (half a degree off) and the optics.
header["OBJCTRA"] = "05 33 00"
header["OBJCTDEC"] = "-05 00 00"
header["FOCALLEN"] = 206.264806 * 3.76 / SCALE * 1.03
header["XPIXSZ"] = 3.76
fits.PrimaryHDU(np.clip(image, 0, 65535).astype(np.uint16), header=header).writeto(frame, overwrite=True)
original = open(frame, "rb").read()
assert b"END" in original[:2880] and len(original) % 2880 == 0  # one header block, then the data
data_before = original[2880:]

run = subprocess.run([cli, "solve", "--write", "--timeout", "240", frame], capture_output=True, text=True)
print(run.stdout, run.stderr)
if run.returncode != 0:
    print("not solved")
    sys.exit(1)
info = json.loads(subprocess.run([cli, "wcs", "--json", frame], capture_output=True, text=True, check=True).stdout)
failures = []
centre = truth.all_pix2world([[(W + 1) / 2, (H + 1) / 2]], 1)[0]
got = info["wcs"]["centre"]
dra = (got["lon"] - centre[0]) * math.cos(math.radians(centre[1])) * 3600
ddec = (got["lat"] - centre[1]) * 3600
print(f"centre off by {dra:.3f}, {ddec:.3f} arcsec")
if math.hypot(dra, ddec) > 2:
    failures.append(f"centre off by {math.hypot(dra, ddec):.2f} arcsec")
for k, v in enumerate(info["wcs"]["scale_arcsec"]):
    print(f"scale {k}: {v:.5f} arcsec per pixel")
    if abs(v / SCALE - 1) > 0.001:
        failures.append(f"scale {v} is not {SCALE}")
with open(frame, "rb") as f:
    written = f.read()
if not written.endswith(data_before) or len(written) < len(original):
    failures.append("the data bytes changed")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("solved")
