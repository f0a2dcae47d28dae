"""Checks that the guide names only what the release package holds.

  python3 scripts/guide-paths.py GUIDE ENTRIES NAME ROOT

GUIDE is the guide (the package's README.md), ENTRIES the zip's entry names
one a line (unzip -Z1), NAME the package's top folder (quorvik-<version>),
ROOT the repository. Checked: every link (an anchor must be one of the
guide's own headings, as a Markdown renderer makes them; anything else an
entry of the package), and every path in its text that begins with a
top-level name of the package or of the repository (inno/..., scripts/...,
ARCHITECTURE.md, build\\...), in its code one of the repository's alone. Prints each problem
and exits with 1 when there is one.
"""
import re
import subprocess
import sys


def slug(heading):
    """The anchor of a heading: lower case, punctuation dropped, blanks made hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower().replace("`", "")).replace(" ", "-")


def main():
    guide, entries, name, root = sys.argv[1:5]
    held = set()
    for entry in open(entries).read().split():
        if entry.startswith(name + "/") and entry != name + "/":
            held.add(entry[len(name) + 1:].rstrip("/"))
    text = open(guide, encoding="utf-8").read()
    prose = re.sub(r"```.*?```", "", text, flags=re.S)
    tracked = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True,
                             check=True).stdout.split()
    tops = {p.split("/")[0] for p in held} | {p.split("/")[0] for p in tracked}
    tops |= {"build", "dist", "node_modules"}
    anchors = {slug(h) for h in re.findall(r"^#+ (.*)$", prose, re.M)}
    problems = set()
    for target in re.findall(r"\]\(([^)\s]+)\)", prose):
        if re.match(r"[a-z]+:", target):
            continue
        if target.startswith("#"):
            if target[1:] not in anchors:
                problems.add("a link to no heading: " + target)
        elif target.split("#")[0].rstrip("/") not in held:
            problems.add("a link to what the package lacks: " + target)
    # In code a name such as docs\guide.txt may be the user's own: there only
    # the repository's names that the package lacks count. A path inside a
    # longer one (C:\tools\...) is none of these.
    code = "\n".join(re.findall(r"```.*?```", text, flags=re.S))
    package_tops = {p.split("/")[0] for p in held}
    for where, names in ((prose, tops), (code, tops - package_tops)):
        for token in re.findall(r"(?<![\w.\-:/\\])[\w.\-]+(?:[/\\][\w.\-*]*)*", where):
            path = token.replace("\\", "/").rstrip("/.*")
            first = path.split("/")[0]
            if first not in names or ("/" not in path and "." not in first):
                continue
            if path not in held and not any(h.startswith(path + "/") for h in held):
                problems.add("a path the package lacks: " + token)
    for problem in sorted(problems):
        print("the guide names " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
