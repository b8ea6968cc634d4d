#!/usr/bin/env python3
"""Captures the OSC seed packets kept here: messages sent by liblo's oscsend into a UDP
socket, and bundles built around them (nested, and cut short). Run it from anywhere to
write them afresh: tests/data/osc/capture.py"""
import pathlib
import socket
import struct
import subprocess

here = pathlib.Path(__file__).resolve().parent

messages = {
    "play": ["/orvelo/play"],
    "loop-int": ["/orvelo/loop", "i", "0"],
    "load-name": ["/orvelo/load/name", "s", "Intro \u00e9"],
    "goto-seconds-double": ["/orvelo/goto/seconds", "d", "12.5"],
    "volume-float": ["/orvelo/volume/adjust", "f", "-3.5"],
    "jump-int64": ["/orvelo/jump", "h", "-2"],
    "symbol-true-false-nil-impulse": ["/orvelo/muteall", "STFNI", "x"],
    "unmatched": ["/somewhere/else", "is", "7", "seven"],
}

sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sink.bind(("127.0.0.1", 0))
port = sink.getsockname()[1]
captured = {}
for name, args in messages.items():
    subprocess.run(["oscsend", "127.0.0.1", str(port), *args], check=True)
    captured[name] = sink.recv(65536)


def bundle(*elements: bytes) -> bytes:
    body = b"#bundle\0" + struct.pack(">Q", 1)
    for element in elements:
        body += struct.pack(">i", len(element)) + element
    return body


seeds = {f"message-{name}": data for name, data in captured.items()}
inner = bundle(captured["loop-int"], captured["unmatched"])
seeds["bundle-three"] = bundle(captured["play"], captured["unmatched"], captured["load-name"])
seeds["bundle-nested"] = bundle(inner, captured["goto-seconds-double"], bundle(bundle(captured["play"])))
seeds["bundle-truncated"] = seeds["bundle-three"][:-6]
seeds["bundle-bad-size"] = bundle(captured["play"]) + struct.pack(">i", 0) + captured["play"]
seeds["message-truncated"] = captured["load-name"][:-3]
for name, data in seeds.items():
    (here / f"{name}.osc").write_bytes(data)
