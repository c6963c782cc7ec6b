"""The image codecs against Python's PIL: files that PIL writes in many
layouts decode to PIL's own pixels, and images that Zep encodes in each
format decode in PIL to the pixels Zep held (JPEG within a tolerance).
Corrupt, truncated and hostile files give the catalogue's errors."""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

try:
    from PIL import Image
except ImportError:
    # PIL comes from Debian's python3-pil: the system's interpreter has it
    # when the one running this does not.
    if sys.executable != "/usr/bin/python3" and os.access("/usr/bin/python3", os.X_OK):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.abspath(os.path.join(sys.argv[1], "zep"))
failures = []


def run_zep(script, folder):
    path = os.path.join(folder, "run.zep")
    with open(path, "w", encoding="utf-8") as f:
        f.write("Zep []\n" + script)
    done = subprocess.run([ZEP, path], capture_output=True, timeout=120 * TIME_SCALE, cwd=folder)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def rgba_bytes(image):
    return image.convert("RGBA").tobytes()


def argb_of_rgba(data):
    out = bytearray(len(data))
    out[0::4] = data[3::4]
    out[1::4] = data[0::4]
    out[2::4] = data[1::4]
    out[3::4] = data[2::4]
    return bytes(out)


def sample_rgba(width, height, seed, alpha=True):
    rng = random.Random(seed)
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            # Smooth gradients with some noise: JPEG keeps them close.
            r = min(255, x * 247 // max(width - 1, 1) + rng.randrange(8))
            g = (y * 255 // max(height - 1, 1)) & 255
            b = min(255, (x + y) * 2)
            a = rng.choice([0, 64, 128, 200, 255]) if alpha else 255
            pixels += bytes((r, g, b, a))
    return Image.frombytes("RGBA", (width, height), bytes(pixels))


def decode_cases(folder):
    """(file name, PIL image saved, expected RGBA bytes or None for PIL's own reading)."""
    base = sample_rgba(37, 23, 1)
    opaque = sample_rgba(37, 23, 2, alpha=False)
    cases = [
        ("rgba.png", base, {}),
        ("rgb.png", opaque.convert("RGB"), {}),
        ("gray.png", opaque.convert("L"), {}),
        ("gray-alpha.png", base.convert("LA"), {}),
        ("palette.png", opaque.convert("P", palette=Image.ADAPTIVE, colors=64), {}),
        ("bilevel.png", opaque.convert("1"), {}),
        ("interlaced.png", base, {"interlace": 1}),
        ("rgb24.bmp", opaque.convert("RGB"), {}),
        ("palette8.bmp", opaque.convert("P", palette=Image.ADAPTIVE, colors=200), {}),
        ("gray8.bmp", opaque.convert("L"), {}),
        ("bilevel.bmp", opaque.convert("1"), {}),
        ("palette.gif", opaque.convert("P", palette=Image.ADAPTIVE, colors=100), {}),
        ("rgb.tif", opaque.convert("RGB"), {}),
        ("rgb-lzw.tif", opaque.convert("RGB"), {"compression": "tiff_lzw"}),
        ("rgb-deflate.tif", opaque.convert("RGB"), {"compression": "tiff_adobe_deflate"}),
        ("gray.tif", opaque.convert("L"), {}),
        ("palette.tif", opaque.convert("P", palette=Image.ADAPTIVE, colors=50), {}),
        ("rgba-opaque.tif", opaque, {}),
    ]
    # A GIF with a transparent colour.
    gif = opaque.convert("P", palette=Image.ADAPTIVE, colors=60)
    cases.append(("transparent.gif", gif, {"transparency": 3}))
    written = []
    for name, image, options in cases:
        path = os.path.join(folder, name)
        image.save(path, **options)
        written.append(name)
    return written


def check_decoding(folder):
    names = decode_cases(folder)
    script = ""
    for n in names:
        script += "img: system/codecs/png/decode %%%s write/binary %%out-%s.argb img/argb\n" % (n, n)
    code, out = run_zep(script, folder)
    if code != 0:
        failures.append(f"decoding: status {code}: {out}")
        return
    for n in names:
        with Image.open(os.path.join(folder, n)) as im:
            im.load()
            if n == "transparent.gif":
                expected = rgba_bytes(im.convert("RGBA"))
            else:
                expected = rgba_bytes(im)
        with open(os.path.join(folder, f"out-{n}.argb"), "rb") as f:
            got = f.read()
        want = argb_of_rgba(expected)
        if n.endswith(".gif"):
            # A transparent pixel keeps no colour.
            got = bytes(b if got[i - i % 4] else 0 for i, b in enumerate(got))
            want = bytes(b if want[i - i % 4] else 0 for i, b in enumerate(want))
        if got != want:
            diff = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), None)
            failures.append(f"decode {n}: {len(got)} bytes, expected {len(want)}; first difference at byte {diff}")


def check_jpeg_decoding(folder):
    opaque = sample_rgba(64, 48, 3, alpha=False)
    cases = [("rgb.jpg", opaque.convert("RGB"), {"quality": 90}),
             ("gray.jpg", opaque.convert("L"), {}),
             ("progressive.jpg", opaque.convert("RGB"), {"progressive": True}),
             ("cmyk.jpg", opaque.convert("CMYK"), {})]
    script = ""
    for name, image, options in cases:
        image.save(os.path.join(folder, name), **options)
        script += "img: system/codecs/jpeg/decode %%%s write/binary %%out-%s.argb img/argb\n" % (name, name)
    code, out = run_zep(script, folder)
    if code != 0:
        failures.append(f"jpeg decoding: status {code}: {out}")
        return
    for name, _, _ in cases:
        with Image.open(os.path.join(folder, name)) as im:
            want = argb_of_rgba(rgba_bytes(im))
        with open(os.path.join(folder, f"out-{name}.argb"), "rb") as f:
            got = f.read()
        # The same library decodes both; rounding in the colour conversion
        # may differ by a step or two (CMYK: Zep's own conversion).
        limit = 3 if name != "cmyk.jpg" else 4
        worst = max((abs(a - b) for a, b in zip(got, want)), default=999)
        if len(got) != len(want) or worst > limit:
            failures.append(f"decode {name}: {len(got)} bytes vs {len(want)}, largest difference {worst}")


def check_encoding(folder):
    image = sample_rgba(41, 29, 4)
    opaque = sample_rgba(41, 29, 5, alpha=False)
    for label, source in (("alpha", image), ("opaque", opaque)):
        rgba = source.tobytes()
        rgb = bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
        alpha = bytes(255 - b for b in rgba[3::4])
        with open(os.path.join(folder, f"{label}.rgb"), "wb") as f:
            f.write(rgb)
        with open(os.path.join(folder, f"{label}.alpha"), "wb") as f:
            f.write(alpha)
        script = ("img: make image! reduce [41x29 read/binary %%%s.rgb read/binary %%%s.alpha]\n"
                  % (label, label))
        for codec in ("png", "bmp", "gif", "jpeg", "tiff"):
            script += "write/binary %%enc-%s.%s system/codecs/%s/encode img none\n" % (label, codec, codec)
        code, out = run_zep(script, folder)
        if code != 0:
            failures.append(f"encoding {label}: status {code}: {out}")
            continue
        for codec in ("png", "bmp", "gif", "jpeg", "tiff"):
            path = os.path.join(folder, f"enc-{label}.{codec}")
            with Image.open(path) as im:
                if im.format.lower() != codec:
                    failures.append(f"encode {label} {codec}: PIL reads {im.format}")
                got = rgba_bytes(im)
            compare_encoded(label, codec, rgba, got, source)


def compare_encoded(label, codec, want, got, source):
    n = len(want) // 4
    if len(got) != len(want):
        failures.append(f"encode {label} {codec}: {len(got)} bytes, expected {len(want)}")
        return
    worst = 0
    for i in range(n):
        w = want[4 * i:4 * i + 4]
        g = got[4 * i:4 * i + 4]
        if codec == "jpeg":
            worst = max(worst, max(abs(w[c] - g[c]) for c in range(3)))
            continue
        if codec == "gif":
            # Transparent below alpha 128; opaque pixels keep their colour
            # when the image has no more than 256 colours (not here: a
            # quantised palette), so only transparency is exact.
            if (w[3] < 128) != (g[3] == 0):
                failures.append(f"encode {label} gif: pixel {i} transparency {w[3]} -> {g[3]}")
                return
            if w[3] >= 128:
                worst = max(worst, max(abs(w[c] - g[c]) for c in range(3)))
            continue
        if w[3] == 0 and codec == "tiff":
            w, g = w[3:], g[3:]  # a fully transparent pixel keeps no colour
        if w != g:
            failures.append(f"encode {label} {codec}: pixel {i} {tuple(w)} -> {tuple(g)}")
            return
    if codec == "jpeg" and worst > 40:
        failures.append(f"encode {label} jpeg: largest difference {worst}")
    if codec == "gif" and worst > 64:  # a 5-bit median cut
        failures.append(f"encode {label} gif: largest difference {worst}")


def check_exact_gif(folder):
    # Few colours: the palette is exact.
    image = Image.new("RGBA", (7, 5), (10, 20, 30, 255))
    image.putpixel((1, 1), (200, 100, 50, 255))
    image.putpixel((2, 3), (0, 0, 0, 0))
    rgba = image.tobytes()
    with open(os.path.join(folder, "few.rgb"), "wb") as f:
        f.write(bytes(b for i, b in enumerate(rgba) if i % 4 != 3))
    with open(os.path.join(folder, "few.alpha"), "wb") as f:
        f.write(bytes(255 - b for b in rgba[3::4]))
    code, out = run_zep("write/binary %few.gif system/codecs/gif/encode make image! reduce "
                        "[7x5 read/binary %few.rgb read/binary %few.alpha] none\n", folder)
    if code != 0:
        failures.append(f"few-colour gif: status {code}: {out}")
        return
    with Image.open(os.path.join(folder, "few.gif")) as im:
        got = im.convert("RGBA")
        for (x, y), want in (((0, 0), (10, 20, 30, 255)), ((1, 1), (200, 100, 50, 255))):
            if got.getpixel((x, y)) != want:
                failures.append(f"few-colour gif: pixel {x}x{y} {got.getpixel((x, y))}")
        if got.getpixel((2, 3))[3] != 0:
            failures.append("few-colour gif: the transparent pixel is opaque")


def png_chunk(kind, data, crc=None):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", crc if crc is not None else zlib.crc32(body))


def check_bad_input(folder):
    good = sample_rgba(16, 16, 6)
    good.save(os.path.join(folder, "good.png"))
    good.convert("RGB").save(os.path.join(folder, "good.jpg"))
    good.convert("P").save(os.path.join(folder, "good.gif"))
    good.save(os.path.join(folder, "good.tif"))
    good.convert("RGB").save(os.path.join(folder, "good.bmp"))
    signature = b"\x89PNG\r\n\x1a\n"
    huge = signature + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1 << 30, 1 << 30, 8, 6, 0, 0, 0))
    huge += png_chunk(b"IDAT", zlib.compress(b"\0" * 100)) + png_chunk(b"IEND", b"")
    # A bomb within the size limit whose data stops early, and a bad CRC.
    bomb = signature + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 6, 0, 0, 0))
    bomb += png_chunk(b"IDAT", zlib.compress(b"\0" * 1000000)) + png_chunk(b"IEND", b"")
    with open(os.path.join(folder, "good.png"), "rb") as f:
        png = f.read()
    bad_crc = bytearray(png)
    bad_crc[29] ^= 0xFF  # inside the IHDR CRC
    files = {
        "huge.png": huge,
        "bomb.png": bomb,
        "badcrc.png": bytes(bad_crc),
        "huge.gif": b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0, 0, 0) +
                    b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + b"\x02\x02\x44\x01\x00;",
        "huge.bmp": b"BM" + struct.pack("<IHHI", 0, 0, 0, 54) +
                    struct.pack("<IiiHHIIiiII", 40, 70000, 70000, 1, 24, 0, 0, 0, 0, 0, 0),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    last_cut = {}
    for name in ("good.png", "good.jpg", "good.gif", "good.tif", "good.bmp"):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        last_cut[name.split(".")[1]] = len(data) - 1
        for cut in (len(data) // 2, len(data) - 1 if name != "good.bmp" else 60):
            files[f"cut{cut}-{name}"] = data[:cut]
            with open(os.path.join(folder, f"cut{cut}-{name}"), "wb") as f:
                f.write(data[:cut])
    expected_codec = {"png": "png", "gif": "gif", "bmp": "bmp", "jpg": "jpeg", "tif": "tiff"}
    script = ""
    for name in files:
        script += ("e: try [system/codecs/png/decode %%%s] print either error? e [rejoin [e/id \" \" e/arg1]] "
                   "[rejoin [\"image \" e/size]]\n" % name)
    script += "e: try [system/codecs/png/decode #{00010203}] print rejoin [e/id \" \" mold e/arg1]\n"
    code, out = run_zep(script, folder)
    lines = out.splitlines()
    if code != 0 or len(lines) != len(files) + 1:
        failures.append(f"bad input: status {code}: {out}")
        return
    for name, line in zip(files, lines):
        codec = expected_codec[name.rsplit(".", 1)[1]]
        # A JPEG cut short decodes with its missing rows grey, as libjpeg
        # does, and a GIF that lacks only its trailer byte is whole; any
        # other cut is an error naming the codec.
        whole_gif = name.endswith(".gif") and name.startswith(f"cut{last_cut['gif']}-")
        if line.startswith("image ") and name.startswith("cut") and (name.endswith(".jpg") or whole_gif):
            continue
        if line != f"bad-media {codec}":
            failures.append(f"bad input {name}: {line}")
    if lines[-1] != "no-codec #{00010203}":
        failures.append(f"unknown format: {lines[-1]}")


with tempfile.TemporaryDirectory() as folder:
    check_decoding(folder)
    check_jpeg_decoding(folder)
    check_encoding(folder)
    check_exact_gif(folder)
    check_bad_input(folder)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
