#!/usr/bin/env python3
"""Writes the seed inputs of the countdown page server's request-head fuzz target, kept here.
Each input is one byte that chooses the sizes of the pieces the head arrives in, then the
bytes a client sends. Run it from anywhere: tests/data/countdown/http-heads/make_seeds.py"""
import pathlib

here = pathlib.Path(__file__).resolve().parent

SEEDS = {
    "state-with-host": (0, b"GET /state HTTP/1.1\r\nHost: 127.0.0.1:8181\r\nAccept: */*\r\n\r\n"),
    "page-with-query": (7, b"GET /index.html?v=2 HTTP/1.1\r\nHost: localhost\r\n\r\n"),
    "one-byte-pieces": (255, b"GET / HTTP/1.1\r\nHost: stage\r\nUser-Agent: phone\r\n\r\n"),
    "split-in-the-blank-line": (3, b"GET /state HTTP/1.1\r\nHost: localhost\r\n\r"),
    "two-hosts": (11, b"GET / HTTP/1.1\r\nHost: localhost\r\nHOST: evil.example\r\n\r\n"),
    "ipv6-host": (19, b"GET /state HTTP/1.1\r\nHost: [::1]:8181\r\n\r\n"),
    "head-method": (23, b"HEAD /state HTTP/1.1\r\nHost: localhost\r\n\r\n"),
    "lowercase-method": (29, b"get /state HTTP/1.1\r\n\r\n"),
    "method-only": (31, b"GET\r\n\r\n"),
    "question-marks-only": (37, b"GET ??? HTTP/1.1\r\nHost: localhost\r\n\r\n"),
    "body-and-second-request": (41, b"POST / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3\r\n\r\nabcGET / HTTP/1.1\r\n\r\n"),
    "oversized": (43, b"GET / HTTP/1.1\r\nX-Pad: " + b"a" * 17000 + b"\r\n\r\n"),
    "just-inside-the-limit": (47, b"GET / HTTP/1.1\r\nX: " + b"a" * (16384 - 22) + b"\r\n\r\n"),
    "binary": (53, bytes(range(256)) + b"\r\n\r\n" + bytes(range(255, -1, -1))),
    "invalid-utf8": (59, b"GET /\xff\xfe\xc0 HTTP/1.1\r\nHost: \xe2\x82localhost\r\n\r\n"),
    "nul-bytes": (61, b"GET /state\x00 HTTP/1.1\r\nHost: localhost\x00\r\n\r\n"),
}

for name, (choice, body) in SEEDS.items():
    (here / name).write_bytes(bytes([choice]) + body)
