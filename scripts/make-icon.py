#!/usr/bin/env python3
"""Writes a Windows icon file (.ico) holding the PNG images given, each as the
PNG it is (icons read PNG images since Windows Vista), smallest first.

  make-icon.py OUT.ico IMAGE.png...

Each image must be a square PNG of at most 256 pixels a side.
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def side_of(png, path):
    # The IHDR chunk comes first: its width and height follow the chunk header.
    if png[:8] != PNG_SIGNATURE or png[12:16] != b"IHDR":
        sys.exit(f"{path}: not a PNG image")
    width, height = struct.unpack(">II", png[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"{path}: {width} x {height}; an icon image is square, 1 to 256 pixels")
    return width


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__.strip())
    output, paths = arguments[0], arguments[1:]
    images = []
    for path in paths:
        with open(path, "rb") as source:
            png = source.read()
        images.append((side_of(png, path), png))
    images.sort(key=lambda image: image[0])
    # ICONDIR, then an ICONDIRENTRY (16 bytes) per image, then the images.
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for side, png in images:
        # A side of 256 is written 0: the field is a byte.
        entries += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        data += png
    with open(output, "wb") as target:
        target.write(header + entries + data)


if __name__ == "__main__":
    main(sys.argv[1:])
