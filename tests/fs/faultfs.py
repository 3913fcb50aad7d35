#!/usr/bin/python3
"""A FUSE file system that passes a folder through, with faults for the tests.

    faultfs.py [--fail-flush GLOB] [--no-chmod] FOLDER MOUNTPOINT

Runs in the foreground until it is unmounted. --fail-flush: a file created
or opened for writing under a name that matches GLOB gives EIO when it is
closed (the kernel's flush), whatever name it has by then, as a file system
that writes its data back only at the close does when the disk fails.
--no-chmod: chmod gives ENOSYS, as FAT file systems in user space do.
"""

import argparse
import errno
import fnmatch
import os

from fusepy import FUSE, FuseOSError, Operations


class FaultFS(Operations):
    def __init__(self, root, fail_flush, no_chmod):
        self.root = root
        self.fail_flush = fail_flush
        self.no_chmod = no_chmod
        self.failing = set()  # handles whose flush fails

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def _mark(self, path, fh, flags):
        name = os.path.basename(path)
        if self.fail_flush and flags & (os.O_WRONLY | os.O_RDWR) and fnmatch.fnmatch(name, self.fail_flush):
            self.failing.add(fh)
        return fh

    def _call(self, fn, *args):
        try:
            return fn(*args)
        except OSError as e:
            raise FuseOSError(e.errno)

    def getattr(self, path, fh=None):
        st = self._call(os.lstat, self._path(path))
        keys = ("st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size",
                "st_atime", "st_mtime", "st_ctime")
        return {k: getattr(st, k) for k in keys}

    def readdir(self, path, fh):
        return [".", ".."] + self._call(os.listdir, self._path(path))

    def readlink(self, path):
        return self._call(os.readlink, self._path(path))

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def statfs(self, path):
        st = self._call(os.statvfs, self._path(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree",
                "f_files", "f_flag", "f_frsize", "f_namemax")
        return {k: getattr(st, k) for k in keys}

    def chmod(self, path, mode):
        if self.no_chmod:
            raise FuseOSError(errno.ENOSYS)
        self._call(os.chmod, self._path(path), mode)

    def chown(self, path, uid, gid):
        self._call(os.lchown, self._path(path), uid, gid)

    def utimens(self, path, times=None):
        self._call(os.utime, self._path(path), times)

    def mkdir(self, path, mode):
        self._call(os.mkdir, self._path(path), mode)

    def rmdir(self, path):
        self._call(os.rmdir, self._path(path))

    def mknod(self, path, mode, dev):
        self._call(os.mknod, self._path(path), mode, dev)

    def unlink(self, path):
        self._call(os.unlink, self._path(path))

    def symlink(self, target, source):
        self._call(os.symlink, source, self._path(target))

    def link(self, target, source):
        self._call(os.link, self._path(source), self._path(target))

    def rename(self, old, new):
        self._call(os.rename, self._path(old), self._path(new))

    def open(self, path, flags):
        return self._mark(path, self._call(os.open, self._path(path), flags), flags)

    def create(self, path, mode, fi=None):
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
        return self._mark(path, self._call(os.open, self._path(path), flags, mode), flags)

    def read(self, path, size, offset, fh):
        return self._call(os.pread, fh, size, offset)

    def write(self, path, data, offset, fh):
        return self._call(os.pwrite, fh, data, offset)

    def truncate(self, path, length, fh=None):
        self._call(os.truncate, self._path(path), length)

    def flush(self, path, fh):
        if fh in self.failing:
            raise FuseOSError(errno.EIO)

    def fsync(self, path, datasync, fh):
        self._call(os.fsync, fh)

    def release(self, path, fh):
        self.failing.discard(fh)
        self._call(os.close, fh)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--fail-flush", metavar="GLOB")
    ap.add_argument("--no-chmod", action="store_true")
    ap.add_argument("folder")
    ap.add_argument("mountpoint")
    a = ap.parse_args()
    fs = FaultFS(os.path.realpath(a.folder), a.fail_flush, a.no_chmod)
    # No caching of names or attributes: what the program sees is what the
    # folder holds at that moment.
    FUSE(fs, a.mountpoint, foreground=True, nothreads=True, use_ino=True,
         entry_timeout=0, attr_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
