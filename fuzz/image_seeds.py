#!/usr/bin/env python3
"""Writes small seed files for image_fuzz: each format in a few layouts.

    fuzz/image_seeds.py OUTPUT_DIR

Needs Python's PIL (Debian's python3-pil)."""
import os
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
base = Image.new("RGBA", (9, 7))
for y in range(7):
    for x in range(9):
        base.putpixel((x, y), (x * 28, y * 36, (x + y) * 16, 255 if (x + y) % 3 else 90))
opaque = base.convert("RGB")
seeds = [
    ("rgba.png", base, {}), ("rgb.png", opaque, {}), ("gray.png", opaque.convert("L"), {}),
    ("palette.png", opaque.convert("P"), {}), ("interlaced.png", base, {"interlace": 1}),
    ("rgb.bmp", opaque, {}), ("palette.bmp", opaque.convert("P"), {}),
    ("bilevel.bmp", opaque.convert("1"), {}), ("palette.gif", opaque.convert("P"), {}),
    ("rgb.jpg", opaque, {}), ("gray.jpg", opaque.convert("L"), {}),
    ("progressive.jpg", opaque, {"progressive": True}), ("cmyk.jpg", opaque.convert("CMYK"), {}),
    ("rgb.tif", opaque, {}), ("rgba.tif", base, {}), ("lzw.tif", opaque, {"compression": "tiff_lzw"}),
    ("gray.tif", opaque.convert("L"), {}),
]
for name, image, options in seeds:
    image.save(os.path.join(out, name), **options)
