#!/usr/bin/env python3
"""Writes the seed inputs of the control link's frame-stream fuzz target, kept here. Each
input is one choice byte (bit 0: the connection holds keys; the other bits: the size of
each read, less one) and then the bytes a peer sends after its nonce. The frames are built
by the crypto tests' reference script. Run it from anywhere: tests/data/sync/frames/make_seeds.py"""
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # nothing written beside the reference script
sys.path.insert(0, str(here.parents[2] / "sync" / "crypto"))
from sync_crypto_reference import sealed_frame, unsealed_frame  # noqa: E402

KEY = bytes(range(32))
PAIR_REQUEST = (b'{"pairRequest":{"_0":{"name":"Stage left","build":300,"peerID":"A1B2",'
                b'"pubKeyHex":"' + b"a" * 64 + b'"}}}')
HELLO = (b'{"hello":{"_0":{"proto":3,"minProto":1,"build":300,"app":"ORVELO","role":"primary",'
         b'"name":"Stage","peerID":"X","roleEpoch":2,"outputKind":"aja","clockPort":42127}}}')
HEARTBEAT = (b'{"heartbeat":{"_0":{"role":"primary","outputKind":"bmd","projRev":4,"isPlaying":true,'
             b'"genlock":"locked","behindSec":0.25}}}')
PLAY_FIRE = b'{"playFire":{"_0":{"id":9,"atPrimaryNs":123456789012345,"atWallNs":1765000000000000000}}}'
PLAY_READY = b'{"playReady":{"_0":7}}'
UNPAIR = b'{"unpair":{}}'


def choice(keyed: bool, read_bytes: int) -> bytes:
    return bytes([(read_bytes - 1) << 1 | int(keyed)])


def length_field(length: int) -> bytes:
    return length.to_bytes(4, "big")


seeds = {
    "pairing-unsealed": choice(False, 1) + unsealed_frame(1, PAIR_REQUEST) + unsealed_frame(2, PLAY_READY),
    "hello-heartbeat-keyed": choice(True, 7) + unsealed_frame(1, HELLO) + unsealed_frame(2, HEARTBEAT),
    "sealed-play-fire-keyed": choice(True, 128) + sealed_frame(KEY, 3, PLAY_FIRE) + unsealed_frame(4, UNPAIR),
    "replayed-and-reordered": choice(False, 13) + b"".join(unsealed_frame(seq, PLAY_READY) for seq in (2, 2, 1, 7)),
    "length-too-small": choice(False, 4) + length_field(24) + unsealed_frame(1, UNPAIR),
    "length-past-64k-before-keys": choice(False, 32) + length_field(65533) + bytes(64),
    "cut-inside-a-frame": choice(True, 3) + unsealed_frame(1, HEARTBEAT)[:-5],
    "one-byte-body": choice(False, 2) + unsealed_frame(1, b"{"),
}
for name, data in seeds.items():
    (here / name).write_bytes(data)
