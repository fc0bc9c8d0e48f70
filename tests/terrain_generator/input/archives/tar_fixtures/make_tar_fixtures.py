#!/usr/bin/env python3
# Builds the tar fixtures of the tar extraction tests with Python's own tarfile module,
# so the extraction is checked against archives that another writer made.
# Run in this folder: python3 make_tar_fixtures.py
import io
import tarfile

LONG = "L" * 96 + ".DDF"  # exactly 100 characters: no NUL after the name


def member(tar, name, data=b"", kind=tarfile.REGTYPE, link=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.linkname = link
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    info.mtime = 1700000000
    tar.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)


def build(path, fmt):
    with tarfile.open(path, "w", format=fmt) as tar:
        member(tar, "1234CATD.DDF", b"catalogue" * 111)  # 999 bytes
        member(tar, "../evil", b"evil")
        member(tar, "/abs", b"absolute")
        member(tar, LONG, b"long name")
        member(tar, "sub", kind=tarfile.DIRTYPE)
        member(tar, "sub/1234CE01.DDF", b"c" * 1024)
        member(tar, "link", kind=tarfile.SYMTYPE, link="/etc/passwd")
        member(tar, "empty.ddf", b"")


for name, fmt in (("ustar", tarfile.USTAR_FORMAT), ("gnu", tarfile.GNU_FORMAT),
                  ("pax", tarfile.PAX_FORMAT)):
    build(name + ".tar", fmt)

# A member whose header promises more data than the archive holds.
with open("ustar.tar", "rb") as f:
    whole = f.read()
with open("truncated.tar", "wb") as f:
    f.write(whole[:512 + 600])
