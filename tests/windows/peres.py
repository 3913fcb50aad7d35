#!/usr/bin/env python3
"""tests/windows/peres.py manifest|version FILE.exe: prints a resource of a
Windows program, read from the PE format: its application manifest
(RT_MANIFEST, as text), or the strings of its version information
(RT_VERSION's StringFileInfo, one "NAME<TAB>VALUE" line each)."""
import struct
import sys

RT_VERSION, RT_MANIFEST = 16, 24


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count, opt_size = struct.unpack_from("<2xH12xH", data, pe + 4)
    table = pe + 24 + opt_size
    for i in range(count):
        name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0"), vaddr, max(vsize, rsize), raddr


def resource(data, kind):
    """The bytes of the first resource of type kind."""
    for name, vaddr, size, raddr in sections(data):
        if name == b".rsrc":
            break
    else:
        raise ValueError("no .rsrc section")

    def first_entry(offset, want=None):
        named, ids = struct.unpack_from("<12xHH", data, raddr + offset)
        for i in range(named + ids):
            ident, target = struct.unpack_from("<II", data, raddr + offset + 16 + 8 * i)
            if want is None or ident == want:
                return target
        raise ValueError(f"no resource of type {kind}")

    entry = first_entry(first_entry(first_entry(0, kind) & 0x7FFFFFFF) & 0x7FFFFFFF)
    rva, size = struct.unpack_from("<II", data, raddr + entry)
    start = rva - vaddr + raddr
    return data[start:start + size]


def version_strings(block):
    """The NAME, VALUE pairs under StringFileInfo of a VS_VERSIONINFO."""
    def children(buf, pos, end):
        while pos < end:
            length, value_len, kind = struct.unpack_from("<HHH", buf, pos)
            if length == 0:
                return
            key_end = pos + 6
            while buf[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = buf[pos + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            yield key, buf, value_at, value_len, kind, pos + length
            pos = (pos + length + 3) & ~3

    for key, buf, at, vlen, kind, end in children(block, 0, len(block)):
        # VS_VERSIONINFO: its fixed part, then StringFileInfo and VarFileInfo.
        for key, buf, at2, vlen2, kind2, end2 in children(buf, (at + vlen + 3) & ~3, end):
            if key != "StringFileInfo":
                continue
            for table, buf, at3, _, _, end3 in children(buf, at2, end2):
                for name, buf, at4, vlen4, _, _ in children(buf, at3, end3):
                    yield name, buf[at4:at4 + 2 * vlen4].decode("utf-16-le").rstrip("\0")


what, path = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    data = f.read()
if what == "manifest":
    sys.stdout.write(resource(data, RT_MANIFEST).decode("utf-8"))
else:
    for name, value in version_strings(resource(data, RT_VERSION)):
        print(f"{name}\t{value}")
