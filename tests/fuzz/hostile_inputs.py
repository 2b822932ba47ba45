#!/usr/bin/python3
"""Writes damaged and hostile BidFiles of a given size, for measure-hostile-inputs.sh.

    hostile_inputs.py KIND SIZE_MB PATH

KIND:
  ones        126-byte header, then "1\\0" repeated: one tiny entry per 2 bytes
  zeros       126-byte header, then zero bytes: one empty entry per 93 bytes
  huge-length a first Segment declaring 2 000 000 000 bytes, then ordinary entries
  dense-table Segment 1 is a table of one-byte records with eight empty backlink
              descriptors: 9 cells and a statement per 2 bytes
  memo-run    a bill-items table whose records point at block after block of a memo
              without a single zero byte: every text would run to the memo's end
"""

import struct
import sys

HEADER = b"BIDFILE 2.0 hostile input".ljust(126, b"\0")


def length_field(n):
    return str(n).rjust(10).encode()


def table(fields, record_count):
    """The header of a Visual FoxPro table: fields as (name, type, length); records follow."""
    header_length = 32 + 32 * len(fields) + 1 + 263
    record_length = 1 + sum(f[2] for f in fields)
    out = bytearray(header_length)
    out[0] = 0x30
    struct.pack_into("<IHH", out, 4, record_count, header_length, record_length)
    for i, (name, kind, length) in enumerate(fields):
        at = 32 + 32 * i
        out[at:at + len(name)] = name
        out[at + 11] = ord(kind)
        out[at + 16] = length
    out[32 + 32 * len(fields)] = 0x0D
    return bytes(out)


def write(kind, size, path):
    with open(path, "wb") as f:
        f.write(HEADER)
        if kind == "ones":
            f.write(b"1\0" * ((size - len(HEADER)) // 2))
        elif kind == "zeros":
            f.truncate(size)
        elif kind == "huge-length":
            f.write(length_field(2000000000))
            entry = length_field(40) + b"0".ljust(40, b".")
            f.write(entry * ((size - f.tell()) // len(entry)))
        elif kind == "dense-table":
            records = (size - 1000) // 2
            image = table([(b"A", "C", 1)], records)
            f.write(length_field(len(image) + 2 * records))
            f.write(image)
            f.write(b" a" * records)
        elif kind == "memo-run":
            # Segments 1 … 16 small, then bill items (17) and their memo (18).
            filler = table([(b"X", "C", 1)], 0)
            for _ in range(16):
                f.write(length_field(len(filler)) + filler)
            memo_size = size - f.tell() - 64 * 1024
            records = 4096
            fields = [(b"LRH", "C", 8), (b"SM", "M", 4)]
            bill = bytearray(table(fields, records))
            for j in range(records):
                bill += b" " + b"00010001" + struct.pack("<I", 8 + j)
            f.write(length_field(len(bill)) + bill)
            # Its first byte "0" marks it as plain; no zero byte follows.
            f.write(length_field(memo_size) + b"0" + b"A" * (memo_size - 1))
        else:
            sys.exit("unknown kind: " + kind)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    write(sys.argv[1], int(float(sys.argv[2]) * 1024 * 1024), sys.argv[3])
