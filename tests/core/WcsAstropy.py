"""nebulka-cli wcs beside astropy.wcs: the sky position of a grid of pixels,
the pixel scale and the direction of north, on generated headers of every
projection (and CD, CROTA2, SIP, galactic and ecliptic axes) and on the real
FITS files of astropy's test data that carry a celestial WCS."""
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
    # The Debian interpreter has astropy (python3-astropy).
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    print("astropy is not installed: skipped")
    sys.exit(77)

import warnings
warnings.simplefilter("ignore")

cli, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []

W, H = 120, 80


def generated(name, ctype=("RA---", "DEC--"), proj="TAN", crval=(150.0, 30.0), extra=None, cdelt=-0.01,
              rot=20.0, cd=False):
    h = fits.Header()
    h["CTYPE1"] = ctype[0] + proj
    h["CTYPE2"] = ctype[1] + proj
    h["CRVAL1"], h["CRVAL2"] = crval
    h["CRPIX1"], h["CRPIX2"] = W / 2 + 3.5, H / 2 - 2.25
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    if cd:
        h["CD1_1"], h["CD1_2"] = cdelt * c, -abs(cdelt) * s
        h["CD2_1"], h["CD2_2"] = cdelt * s, abs(cdelt) * c
    else:
        h["CDELT1"], h["CDELT2"] = cdelt, abs(cdelt)
        h["PC1_1"], h["PC1_2"], h["PC2_1"], h["PC2_2"] = c, -s, s, c
    for k, v in (extra or {}).items():
        h[k] = v
    path = os.path.join(work, name + ".fits")
    fits.PrimaryHDU(np.zeros((H, W), dtype=np.float32), header=h).writeto(path, overwrite=True)
    return path


cases = []
# Every projection, with the parameters those that need them ask for.
params = {"AZP": {"PV2_1": 2.0, "PV2_2": 10.0}, "SZP": {"PV2_1": 2.0, "PV2_2": 180.0, "PV2_3": 60.0},
          "ZPN": {"PV2_0": 0.0, "PV2_1": 1.0, "PV2_3": 0.05}, "AIR": {"PV2_1": 45.0},
          "CYP": {"PV2_1": 1.0, "PV2_2": 0.7}, "CEA": {"PV2_1": 0.8}, "COP": {"PV2_1": 45.0, "PV2_2": 10.0},
          "COE": {"PV2_1": 45.0, "PV2_2": 10.0}, "COD": {"PV2_1": 45.0, "PV2_2": 10.0},
          "COO": {"PV2_1": 45.0, "PV2_2": 10.0}, "BON": {"PV2_1": 45.0}, "SIN": {"PV2_1": 0.01, "PV2_2": -0.02}}
for proj in ["AZP", "SZP", "TAN", "STG", "SIN", "ARC", "ZPN", "ZEA", "AIR", "CYP", "CEA", "CAR", "MER", "SFL",
             "PAR", "MOL", "AIT", "COP", "COE", "COD", "COO", "BON", "PCO", "TSC", "CSC", "QSC", "HPX", "XPH"]:
    extra = dict(params.get(proj, {}))
    # Conic projections want the reference latitude near their standard parallels.
    crval = (150.0, 45.0) if proj in ("COP", "COE", "COD", "COO", "BON") else (150.0, 30.0)
    cases.append(generated("proj-" + proj, proj=proj, crval=crval, extra=extra, cdelt=-0.05))
cases.append(generated("cd-matrix", cd=True, cdelt=-0.0003, rot=-35.0))
cases.append(generated("crota2", rot=0, cdelt=-0.0004, extra={"CROTA2": 33.0}))
cases.append(generated("near-pole", crval=(10.0, 89.9), cdelt=-0.001))
cases.append(generated("ra-wrap", crval=(0.05, -20.0), cdelt=-0.001))
cases.append(generated("galactic", ctype=("GLON-", "GLAT-"), proj="CAR", crval=(30.0, -5.0), cdelt=-0.02))
cases.append(generated("ecliptic", ctype=("ELON-", "ELAT-"), proj="ZEA", crval=(200.0, 10.0), cdelt=-0.02))
cases.append(generated("dec-first", ctype=("DEC--", "RA---"), crval=(-20.0, 150.0), cdelt=-0.001))
cases.append(generated("fk4", extra={"RADESYS": "FK4", "EQUINOX": 1950.0}, cdelt=-0.001))
cases.append(generated("sip", proj="TAN-SIP", cdelt=-0.0005, extra={
    "A_ORDER": 2, "B_ORDER": 2, "A_2_0": 2e-5, "A_0_2": -1e-5, "A_1_1": 3e-6, "B_2_0": -1.5e-5, "B_0_2": 2.5e-5,
    "B_1_1": 1e-6}))
# Real files.
data = "/usr/lib/python3/dist-packages/astropy"
for path in sorted(glob.glob(data + "/**/tests/data/*.fits", recursive=True)):
    try:
        with fits.open(path) as f:
            for i, hdu in enumerate(f):
                if hdu.is_image and hdu.header.get("NAXIS", 0) >= 2 and \
                        str(hdu.header.get("CTYPE1", "")).startswith(("RA", "GLON", "ELON")):
                    cases.append((path, i))
                    break
    except Exception:
        continue

checked = 0
for case in cases:
    path, hdu = case if isinstance(case, tuple) else (case, 0)
    with fits.open(path) as f:
        header = f[hdu].header
        wcs = WCS(header, f)
        w, h = header["NAXIS1"], header["NAXIS2"]
    if not wcs.has_celestial:
        continue
    xs = np.linspace(1, w, 7)
    ys = np.linspace(1, h, 5)
    grid = [(float(x), float(y)) for y in ys for x in xs]
    args = [cli, "wcs", "--json", "--hdu", str(hdu), path]
    for x, y in grid:
        args += [repr(x), repr(y)]
    r = subprocess.run(args, capture_output=True, text=True)
    name = os.path.basename(path)
    if r.returncode != 0:
        failures.append(f"{name}: exit {r.returncode}: {r.stderr.strip()}")
        continue
    out = json.loads(r.stdout)
    def full(points):  # pixels of every axis: 1 on those beyond the image's two
        a = np.ones((len(points), wcs.naxis))
        a[:, :2] = points
        return a
    ref = wcs.all_pix2world(full(np.array(grid)), 1)
    lng, lat = wcs.wcs.lng, wcs.wcs.lat
    for p, q in zip(out["points"], ref):
        rl, rb = q[lng], q[lat]
        if not (math.isfinite(rl) and math.isfinite(rb)):
            continue
        if p["lon"] is None:
            failures.append(f"{name}: pixel {p['x']} {p['y']}: no position, astropy {rl} {rb}")
            continue
        # Separation on the sphere, arcseconds.
        d = math.degrees(math.acos(min(1.0, math.sin(math.radians(p["lat"])) * math.sin(math.radians(rb)) +
                                       math.cos(math.radians(p["lat"])) * math.cos(math.radians(rb)) *
                                       math.cos(math.radians(p["lon"] - rl))))) * 3600
        dl = abs(p["lat"] - rb) * 3600
        dlon = abs(((p["lon"] - rl + 180) % 360) - 180) * 3600 * math.cos(math.radians(rb))
        sep = max(dl, dlon) if d < 1 else d
        if sep > 0.001:
            failures.append(f"{name}: pixel {p['x']} {p['y']}: {p['lon']} {p['lat']} vs astropy {rl} {rb} "
                            f"({sep:.6f} arcsec apart)")
            break
    # Scale at the reference pixel, and north at the centre.
    sx, sy = (wcs.celestial.proj_plane_pixel_scales()[i].to_value("arcsec") for i in (0, 1))
    got = out["wcs"]["scale_arcsec"]
    for a, b in zip(got, (sx, sy)):
        if abs(a - b) > 1e-3 * b:
            failures.append(f"{name}: scale {got} vs astropy {sx} {sy}")
            break
    cx, cy = out["wcs"]["centre"]["x"], out["wcs"]["centre"]["y"]
    c = wcs.all_pix2world(full(np.array([[cx, cy]])), 1)[0]
    step = min(0.1, max(1e-4, 5 * min(sx, sy) / 3600))
    north = [c[lng], c[lat] + step] if c[lat] + step <= 90 else [c[lng], c[lat] - step]
    sign = 1 if c[lat] + step <= 90 else -1
    world = np.array([c]).repeat(1, 0)
    world[0][lng], world[0][lat] = north[0], north[1]
    try:
        n = wcs.all_world2pix(world, 1)[0]
        rot = math.degrees(math.atan2(-sign * (n[0] - cx), sign * (n[1] - cy)))
        d = abs(((out["wcs"]["rotation"] - rot + 180) % 360) - 180)
        if d > 1e-3 * max(1.0, abs(rot)):
            failures.append(f"{name}: north {out['wcs']['rotation']} vs astropy {rot}")
    except Exception as e:  # astropy cannot invert some distortions: nothing to compare
        pass
    checked += 1

# A file without a celestial WCS: exit 1 with a message.
plain = os.path.join(work, "plain.fits")
fits.PrimaryHDU(np.zeros((4, 4), dtype=np.int16)).writeto(plain, overwrite=True)
r = subprocess.run([cli, "wcs", "--json", plain, "1", "1"], capture_output=True, text=True)
if r.returncode != 1 or "celestial" not in r.stderr and "world coordinates" not in r.stderr:
    failures.append(f"plain file: exit {r.returncode}, {r.stderr.strip()!r}")
# Odd arguments.
for args, code in ([[plain, "1"], 2], [[plain, "1", "x"], 2], [["--nope", plain], 2]):
    r = subprocess.run([cli, "wcs", *args], capture_output=True, text=True)
    if r.returncode != code:
        failures.append(f"wcs {args}: exit {r.returncode}, wanted {code}")

print(f"{checked} files compared")
if checked < 30:
    failures.append(f"only {checked} files compared")
for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
