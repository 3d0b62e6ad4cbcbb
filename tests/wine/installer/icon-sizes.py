#!/usr/bin/env python3
"""The sides of the images in a Windows program's icon, the first icon group
of its resources (the one the shell shows), smallest first, on one line:

  icon-sizes.py PROGRAM.exe      e.g. "16 24 32 48 64 256"

Exits 1 with a message when the file has no icon group.
"""
import struct
import sys

RT_GROUP_ICON = 14


def read_program(data):
    """(sections, resource table's RVA) of a PE file."""
    if data[:2] != b"MZ":
        raise ValueError("not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    section_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    # The data directories follow the optional header's fixed part: 96 bytes
    # for PE32, 112 for PE32+; the resource table is the third.
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    sections = []
    for index in range(section_count):
        at = optional + optional_size + 40 * index
        size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        sections.append((rva, max(size, raw_size), raw_offset))
    return sections, resource_rva


def offset_of(sections, rva):
    for start, size, raw in sections:
        if start <= rva < start + size:
            return raw + rva - start
    raise ValueError(f"address {rva:#x} is in no section")


def first_entry(data, base, directory):
    """The first entry of a resource directory: (id, offset, is_directory)."""
    named, numbered = struct.unpack_from("<HH", data, directory + 12)
    if named + numbered == 0:
        raise ValueError("an empty resource directory")
    name, target = struct.unpack_from("<II", data, directory + 16)
    return name, base + (target & 0x7FFFFFFF), bool(target & 0x80000000)


def icon_sides(data):
    sections, resource_rva = read_program(data)
    if resource_rva == 0:
        raise ValueError("no resources")
    base = offset_of(sections, resource_rva)
    named, numbered = struct.unpack_from("<HH", data, base + 12)
    for index in range(named + numbered):
        kind, target = struct.unpack_from("<II", data, base + 16 + 8 * index)
        if kind != RT_GROUP_ICON:
            continue
        # Type -> first name -> first language -> the data.
        names = base + (target & 0x7FFFFFFF)
        _, languages, _ = first_entry(data, base, names)
        _, leaf, _ = first_entry(data, base, languages)
        rva, size = struct.unpack_from("<II", data, leaf)
        group = offset_of(sections, rva)
        count = struct.unpack_from("<H", data, group + 4)[0]
        sides = []
        for entry in range(count):
            width = data[group + 6 + 14 * entry]
            sides.append(width or 256)
        return sorted(sides)
    raise ValueError("no icon group")


def main(arguments):
    if len(arguments) != 1:
        sys.exit(__doc__.strip())
    with open(arguments[0], "rb") as program:
        data = program.read()
    try:
        print(" ".join(str(side) for side in icon_sides(data)))
    except (ValueError, struct.error) as error:
        print(f"{arguments[0]}: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[1:])
