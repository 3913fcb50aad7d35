#!/usr/bin/env python3
"""tests/windows/lnk.py FILE.lnk...: prints, for each Windows shortcut, a
line "NAME<TAB>TARGET<TAB>ARGUMENTS", read from the shell-link binary format
(a header, an optional item-ID list, an optional LinkInfo with the target's
local path, then the counted strings)."""
import struct
import sys

HAS_IDLIST, HAS_LINKINFO, HAS_NAME, HAS_RELPATH, HAS_WORKDIR, HAS_ARGS, HAS_ICON, UNICODE = (
    1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80)
CLSID_SHELLLINK = bytes.fromhex("0114020000000000c000000000000046")


def read_lnk(data):
    size, clsid, flags = struct.unpack_from("<I16sI", data, 0)
    if size != 0x4C or clsid != CLSID_SHELLLINK:
        raise ValueError("not a shell link")
    pos = size
    if flags & HAS_IDLIST:
        (idlen,) = struct.unpack_from("<H", data, pos)
        pos += 2 + idlen
    target = ""
    if flags & HAS_LINKINFO:
        (infosize, headsize, infoflags, _vol, base_off, _net, _suffix) = struct.unpack_from(
            "<7I", data, pos)
        if infoflags & 1:  # VolumeIDAndLocalBasePath
            if headsize >= 0x24:
                (ubase,) = struct.unpack_from("<I", data, pos + 28)
                end = data.index(b"\0\0", pos + ubase)
                while (end - pos - ubase) % 2:
                    end = data.index(b"\0\0", end + 1)
                target = data[pos + ubase:end + 1].decode("utf-16-le").rstrip("\0")
            else:
                end = data.index(b"\0", pos + base_off)
                target = data[pos + base_off:end].decode("mbcs" if sys.platform == "win32" else "latin-1")
        pos += infosize
    strings = {}
    for flag in (HAS_NAME, HAS_RELPATH, HAS_WORKDIR, HAS_ARGS, HAS_ICON):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if flags & UNICODE:
                strings[flag] = data[pos:pos + 2 * count].decode("utf-16-le")
                pos += 2 * count
            else:
                strings[flag] = data[pos:pos + count].decode("latin-1")
                pos += count
    # Some writers count the terminating NUL as well.
    return (target, strings.get(HAS_ARGS, "").rstrip("\0"), strings.get(HAS_RELPATH, "").rstrip("\0"))


for path in sys.argv[1:]:
    with open(path, "rb") as f:
        target, args, rel = read_lnk(f.read())
    name = path.replace("\\", "/").rsplit("/", 1)[-1]
    print(f"{name}\t{target or rel}\t{args}")
