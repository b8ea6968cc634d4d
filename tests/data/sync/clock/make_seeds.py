#!/usr/bin/env python3
"""Writes the seed inputs of the clock channel's datagram fuzz target, kept here. Each input
is one choice byte (bit 0: no link secret; bit 1: the Backup's clock is healthy) and then a
datagram. The target hears each datagram as it stands and again with a good tag appended,
so most seeds are bodies without a tag; the tagged ones carry the tag of the target's secret
(32 bytes of 0x5a). Run it from anywhere: tests/data/sync/clock/make_seeds.py"""
import hashlib
import hmac
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
SECRET = b"\x5a" * 32
NOW = 1_000_000_000_000
CLIP = bytes.fromhex("0f1e2d3c4b5a69788796a5b4c3d2e1f0")


def tag(body: bytes) -> bytes:
    return hmac.new(SECRET, body, hashlib.sha256).digest()[:16]


def probe(seq: int, t1: int) -> bytes:
    return struct.pack(">BIq", 1, seq, t1)


def echo(seq: int, t1: int, t2: int, t3: int) -> bytes:
    return struct.pack(">BIqqq", 2, seq, t1, t2, t3)


def beacon(seq: int, frame: int, playing: int, sent: int) -> bytes:
    return struct.pack(">BI", 3, seq) + CLIP + struct.pack(">qBq", frame, playing, sent)


HEALTHY = b"\x02"
PLAIN = b"\x00"
seeds = {
    "probe": PLAIN + probe(7, 123456789),
    "probe-tagged": PLAIN + probe(8, -1) + tag(probe(8, -1)),
    "echo": PLAIN + echo(1, NOW - 1_000_000, NOW - 400_000, NOW - 300_000),
    "echo-tagged": PLAIN + echo(2, 0, 5, 6) + tag(echo(2, 0, 5, 6)),
    "beacon": HEALTHY + beacon(3, 1234, 1, NOW),
    "beacon-tagged": PLAIN + beacon(4, -1, 0, 0) + tag(beacon(4, -1, 0, 0)),
    "short": PLAIN + probe(1, 1)[:12],
    "long": HEALTHY + beacon(5, 99, 1, NOW) + bytes(200),
    "no-secret": b"\x01" + probe(9, 9),
}
for name, data in seeds.items():
    (here / name).write_bytes(data)
