"""Checks that every place of a release package says one version.

  python3 scripts/release-version.py VERSION UNPACKED CHANGELOG

VERSION is the build's (CMake's project version, the one place where it is
written), UNPACKED the folder the zip was unpacked into, CHANGELOG the
package's CHANGELOG.md. Checked: the package's folder is quorvik-VERSION;
both DLLs' version resources (the numeric file and product versions, and
the FileVersion and ProductVersion texts); quorvik-list --version of the
Linux list maker; the changelog's newest released section ("## VERSION",
below an "Unreleased" section if there is one). Prints each disagreement and
exits with 1 when there is one.
"""
import os
import re
import struct
import subprocess
import sys


def resource_versions(image):
    """The versions that a PE image's version resource gives."""
    data = open(image, "rb").read()
    found = []
    at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
    if at >= 0:
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
        for ms, ls, what in ((file_ms, file_ls, "file version"), (product_ms, product_ls, "product version")):
            found.append((what, "%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16)))
    for key in ("FileVersion", "ProductVersion"):
        pattern = (key + "\0").encode("utf-16-le") + rb"(?:\x00\x00)*((?:[^\x00]\x00)+)\x00\x00"
        match = re.search(pattern, data)
        found.append((key, match.group(1).decode("utf-16-le") if match else None))
    return found


def main():
    version, unpacked, changelog = sys.argv[1:4]
    problems = []
    folder = os.path.join(unpacked, "quorvik-" + version)
    if not os.path.isdir(folder):
        print("version %s: the package's folders are %s, not quorvik-%s" % (version, os.listdir(unpacked), version))
        return 1
    for dll in ("Quorvik.dll", "Quorvik64.dll"):
        for what, got in resource_versions(os.path.join(folder, dll)):
            if got != version:
                problems.append("%s's %s is %s" % (dll, what, got))
    tool = os.path.join(folder, "linux-x86_64", "quorvik-list")
    said = subprocess.run([tool, "--version"], capture_output=True, text=True).stdout.split()
    if version not in said:
        problems.append("quorvik-list --version says %r" % " ".join(said))
    sections = re.findall(r"^## (\S+)", open(changelog, encoding="utf-8").read(), re.M)
    released = [s for s in sections if s != "Unreleased"]
    if not released or released[0] != version:
        problems.append("the changelog's newest release is %s" % (released[0] if released else "none"))
    for problem in problems:
        print("version %s: %s" % (version, problem))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
