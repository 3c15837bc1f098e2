#!/usr/bin/python3
"""same_sound_file.py A B: exit 0 when the two files hold the same bytes, or are Ogg files that
differ only in each page's stream serial number and the page checksum over it (the encoder draws
the serial number at random). Anything else exits 1 naming the first difference."""
import sys


def masked(data: bytes) -> bytes:
    if not data.startswith(b"OggS"):
        return data
    out = bytearray(data)
    at = 0
    while at + 27 <= len(out) and out[at:at + 4] == b"OggS":
        segments = out[at + 26]
        body = sum(out[at + 27:at + 27 + segments])
        out[at + 14:at + 18] = b"\0\0\0\0"  # stream serial number
        out[at + 22:at + 26] = b"\0\0\0\0"  # CRC over the page
        at += 27 + segments + body
    if at != len(out):
        return data  # not a whole chain of pages: compared as it is
    return bytes(out)


def main() -> int:
    a, b = (open(p, "rb").read() for p in sys.argv[1:3])
    if a == b:
        return 0
    ma, mb = masked(a), masked(b)
    if ma == mb:
        return 0
    first = next((i for i in range(min(len(ma), len(mb))) if ma[i] != mb[i]), min(len(ma), len(mb)))
    print(f"{sys.argv[1]} and {sys.argv[2]} differ at byte {first} ({len(a)} and {len(b)} bytes)")
    return 1


if __name__ == "__main__":
    sys.exit(main())
