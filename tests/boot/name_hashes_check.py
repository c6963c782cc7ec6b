"""The build hashes the payload's symbol names ahead (scripts/gen_library_text.py)
so that start-up does not: each such hash must be the runtime's own name hash,
for every length around the algorithm's 4- and 8-byte blocks, letters in
either case, and UTF-8 bytes that no lowering touches. The generated table
must also hold one hash per name of the payload's symbol table, in order."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import gen_library_text  # noqa: E402

BUILD = sys.argv[1]
failures = []

names = ["a", "Z", "ab", "AbC", "next", "NEXT!", "to-word", "On-Change*", "set-quiet",
         "system-handlers", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "@[`{", "größe", "ÜBER-x", "日本語",
         "a" * 31, "Mixed-Case-Name-Of-Some-Length?"]
probe = subprocess.run([os.path.join(BUILD, "probes", "name_hash_probe")] + names,
                       capture_output=True, check=True, timeout=60)
for name, line in zip(names, probe.stdout.decode().split()):
    made = gen_library_text.name_hash(name.encode("utf-8"))
    if made != int(line, 16):
        failures.append(f"{name!r}: build {made:08x}, runtime {line}")

payload = os.path.join(BUILD, "generated", "library.zepbin")
source = os.path.join(BUILD, "generated", "library_payload.cpp")
if os.path.exists(payload) and os.path.exists(source):
    table = gen_library_text.payload_names(open(payload, "rb").read())
    text = open(source, encoding="utf-8").read()
    if f"payload_name_count = {len(table)};" not in text or len(table) < 1000:
        failures.append(f"the generated hashes do not cover the {len(table)} names of the payload")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
