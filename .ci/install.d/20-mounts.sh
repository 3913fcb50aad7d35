#!/usr/bin/env bash
# The file systems that the mount tests (Mounted.*) mount as root: ntfs-3g
# for a case-insensitive folder (lowntfs-3g -o ignore_case on an image),
# FUSE and fusepy for tests/fs/faultfs.py, which passes a folder through
# with a failing close or without chmod.
set -euo pipefail
. "$(dirname "$0")/../lib/need.sh"
need_pkgs ntfs-3g fuse3 python3 python3-fusepy
