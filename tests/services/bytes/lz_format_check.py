"""The LZ block codec against a reader and a writer of the format written
here in Python, independently of the C++ code.

Random and repetitive data of many sizes (empty, one byte, around the block
limit, several blocks) is compressed by the system and expanded by the
Python reader, which also checks every rule of the format (block lengths,
matches inside their block, the declared sizes); Python's writer makes
images with every length row and distance code, with items ending mid-byte
before the next block, and the system must expand them to the same bytes.
Cut and bit-flipped images must expand to the same bytes in both readers
or be refused by both.
"""
import random
import struct
import subprocess
import sys
from pathlib import Path

MAX_BLOCK = 0x100000
# (prefix length, extra bits, base) of the length rows; the last row's
# prefix is five zeros with no closing one.
LENGTH_ROWS = [(1, 2, 0), (2, 2, 4), (3, 2, 8), (4, 3, 12), (5, 5, 20), (5, 9, 52)]


class Corrupt(Exception):
    pass


class BitReader:
    def __init__(self, data, pos, end):
        self.data, self.pos, self.end = data, pos, end
        self.buf = self.count = 0

    def bits(self, n):
        while self.count < n:
            if self.pos >= self.end:
                raise Corrupt("stream ends inside a block")
            self.buf |= self.data[self.pos] << self.count
            self.pos += 1
            self.count += 8
        value = self.buf & ((1 << n) - 1)
        self.buf >>= n
        self.count -= n
        return value


def expand(image):
    if len(image) < 8:
        raise Corrupt("short header")
    stream_size, output_size = struct.unpack_from("<II", image)
    end = 8 + stream_size
    if end > len(image):
        raise Corrupt("stream beyond the image")
    out = bytearray()
    pos = 8
    while pos < end:
        if pos + 4 > end:
            raise Corrupt("block length cut")
        (length,) = struct.unpack_from("<I", image, pos)
        pos += 4
        if not 1 <= length <= MAX_BLOCK or len(out) + length > output_size:
            raise Corrupt("block length")
        start = len(out)
        reader = BitReader(image, pos, end)
        while len(out) - start < length:
            if reader.bits(1) == 0:
                out.append(reader.bits(8))
                continue
            row = 0
            while row < 5 and reader.bits(1) == 0:
                row += 1
            _, extra, base = LENGTH_ROWS[row]
            count = 3 + base + reader.bits(extra)
            k = reader.bits(4)
            distance = reader.bits(3) if k == 0 else (1 << (k + 2)) + reader.bits(k + 2)
            source = len(out) - distance - 1
            if source < start or len(out) - start + count > length:
                raise Corrupt("match outside its block")
            for i in range(count):
                out.append(out[source + i])
        pos = reader.pos
    if len(out) != output_size:
        raise Corrupt("output size not produced")
    return bytes(out)


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.buf = self.count = 0

    def put(self, value, n):
        self.buf |= value << self.count
        self.count += n
        while self.count >= 8:
            self.out.append(self.buf & 255)
            self.buf >>= 8
            self.count -= 8

    def finish(self):
        if self.count:
            self.out.append(self.buf & 255)
        return bytes(self.out)


def put_match(w, count, distance):
    w.put(1, 1)
    extra_length = count - 3
    row = max(i for i, (_, _, base) in enumerate(LENGTH_ROWS) if base <= extra_length)
    prefix, extra, base = LENGTH_ROWS[row]
    for i in range(prefix):
        w.put(1 if i == prefix - 1 and row < 5 else 0, 1)
    w.put(extra_length - base, extra)
    if distance < 8:
        w.put(0, 4)
        w.put(distance, 3)
    else:
        n = distance.bit_length() - 1
        w.put(n - 2, 4)
        w.put(distance - (1 << n), n)


def pack(data, block=MAX_BLOCK, rng=None):
    """A greedy writer: the latest earlier occurrence of each 3 bytes in the
    block, lengths and distances capped at random to reach every code."""
    stream = bytearray()
    for start in range(0, len(data), block):
        chunk = data[start:start + block]
        w = BitWriter()
        last = {}
        i = 0
        while i < len(chunk):
            key = chunk[i:i + 3]
            j = last.get(key)
            if len(key) == 3:
                last[key] = i
            if j is not None and i - j - 1 <= 262143:
                limit = min(566, len(chunk) - i)
                if rng and rng.random() < 0.5:
                    limit = min(limit, rng.randint(3, 566))
                n = 3
                while n < limit and chunk[j + n] == chunk[i + n]:
                    n += 1
                put_match(w, n, i - j - 1)
                i += n
            else:
                w.put(0, 1)
                w.put(chunk[i], 8)
                i += 1
        stream += struct.pack("<I", len(chunk)) + w.finish()
    return struct.pack("<II", len(stream), len(data)) + bytes(stream)


def samples(rng):
    sizes = [0, 1, 2, 3, 4, 7, 8, 9, 255, 4096, 65537]
    out = [rng.randbytes(n) for n in sizes]
    out += [b"a" * n for n in (1, 3, 4, 566, 567, 1000, MAX_BLOCK, MAX_BLOCK + 1)]
    words = [b"the ", b"quick ", b"brown ", b"fox ", b"\x00\x01", b"jumps "]
    text = b"".join(rng.choice(words) for _ in range(60000))
    out += [text, text[: MAX_BLOCK * 2 + 17], bytes(range(256)) * 300]
    # Short periods: overlapping copies at every small distance.
    out += [rng.randbytes(period) * (700 // period) for period in range(1, 21)]
    # Repeats at distances that reach every distance code.
    for distance in (1, 8, 15, 16, 300, 5000, 70000, 262144):
        piece = rng.randbytes(distance)
        out.append(piece + piece[: min(distance, 600)] + rng.randbytes(5))
    return out


def run(probe, requests):
    out = subprocess.run([str(probe)], input="\n".join(requests) + "\n", capture_output=True,
                         text=True, check=True)
    return out.stdout.split("\n")


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def main():
    probe = Path(sys.argv[1]) / "probes" / "lz_probe"
    rng = random.Random(4105)
    failures = []
    data = samples(rng)
    images = [unhex(line) for line in run(probe, [f"compress {d.hex() or '-'}" for d in data])[: len(data)]]
    for d, image in zip(data, images):
        try:
            if expand(image) != d:
                failures.append(f"compress of {len(d)} bytes expands to other bytes")
        except Corrupt as e:
            failures.append(f"compress of {len(d)} bytes: the image breaks the format ({e})")

    # Python's images, read by the system; then cut and flipped images.
    made = [pack(d, rng=rng) for d in data if len(d) < 300000]
    made += [pack(data[-1], block=1000, rng=rng), pack(rng.randbytes(50), block=7)]
    broken = []
    for image in made[:12] + images[:12]:
        if len(image) > 8:
            broken.append(image[: rng.randrange(8, len(image))])
            for _ in range(20):
                flipped = bytearray(image)
                flipped[rng.randrange(len(image))] ^= 1 << rng.randrange(8)
                broken.append(bytes(flipped))
    cases = made + broken
    answers = run(probe, [f"decompress {c.hex() or '-'}" for c in cases])[: len(cases)]
    for case, answer in zip(cases, answers):
        try:
            expected = expand(case)
        except Corrupt:
            expected = None
        got = None if answer == "corrupt" else unhex(answer)
        if got != expected:
            def told(v):
                return "refused" if v is None else f"{len(v)} bytes"
            failures.append(f"decompress of {case[:24].hex()}... ({len(case)} bytes): "
                            f"{told(got)}, expected {told(expected)}, differing")
    if failures:
        print("\n".join(failures[:10]))
        sys.exit(1)
    print(f"{len(data)} compressed, {len(cases)} expanded")


if __name__ == "__main__":
    main()
