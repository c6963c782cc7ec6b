#!/usr/bin/env python3
"""Writes the build's record of the source it was made from.

The record is the text of system/build/git's fields, read from the git
checkout the build runs in: the commit, its date and subject, the nearest
tag and how many commits lie past it. Outside a checkout (or without git)
the record is empty and start-up leaves system/build/git none. The output
file is rewritten only when the record changed, so that a build of the same
commit compiles nothing again.

    gen_build_record.py SOURCE_ROOT OUTPUT.cpp
"""
import pathlib
import subprocess
import sys

MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def git(root, *args):
    try:
        done = subprocess.run(["git", "-C", str(root), *args], capture_output=True,
                              timeout=30)
    except (OSError, subprocess.SubprocessError):
        return None
    if done.returncode != 0:
        return None
    return done.stdout.decode("utf-8", "replace").strip()


def zep_string(text):
    out = []
    for ch in text:
        if ch in '"^':
            out.append("^" + ch)
        elif ord(ch) >= 0x20 and ch != "\x7f":
            out.append(ch)
    return '"' + "".join(out) + '"'


def zep_date(iso):
    # 2026-12-15T02:05:32+00:00
    day, time = iso.split("T")
    year, month, mday = day.split("-")
    clock, sign, zone = time[:8], time[8:9], time[9:]
    text = f"{int(mday)}-{MONTHS[int(month) - 1]}-{year}/{clock}"
    if sign in "+-" and zone:
        text += sign + zone
    return text


def record(root):
    head = git(root, "log", "-1", "--format=%H%n%cI%n%s")
    if not head:
        return ""
    lines = head.split("\n")
    if len(lines) < 2:
        return ""
    commit, date = lines[0], lines[1]
    subject = lines[2] if len(lines) > 2 else ""
    tag = git(root, "describe", "--tags", "--abbrev=0")
    ahead = git(root, "rev-list", "--count", f"{tag}..HEAD") if tag else None
    fields = [
        'branch: "master"',
        "tag: " + (zep_string(tag) if tag else "none"),
        "ahead: " + (ahead if ahead and ahead.isdigit() else "none"),
        "date: " + zep_date(date),
        "commit: #" + commit,
        "message: " + zep_string(subject),
    ]
    return " ".join(fields)


def cpp_literal(text):
    out = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch.isalnum() or ch in " :#-/+.!":
            out.append(ch)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    root, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    text = (
        "// Made by scripts/gen_build_record.py: the source state of this build.\n"
        "namespace zep::library {\n"
        f"extern const char* const build_record = {cpp_literal(record(root))};\n"
        "} // namespace zep::library\n"
    )
    if output.exists() and output.read_text() == text:
        return
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(text)


if __name__ == "__main__":
    main()
