#!/usr/bin/env python3
"""An independent reckoning of the sync link's cryptography (pyca/cryptography), against
which the C++ values are checked byte for byte.

One function per value. On the command line every argument and every result is hex text;
a command prints one line, its results separated by one space:

  sync_crypto_reference.py public-key PRIVATE
  sync_crypto_reference.py shared-secret PRIVATE PEER_PUBLIC
  sync_crypto_reference.py derive-secret SHARED_SECRET
  sync_crypto_reference.py confirm-mac SECRET PUB_A PUB_B
  sync_crypto_reference.py send-key SECRET OWN_NONCE PEER_NONCE
  sync_crypto_reference.py receive-key SECRET OWN_NONCE PEER_NONCE
  sync_crypto_reference.py seal KEY SEQ AAD PLAIN      (SEQ in decimal; prints SEALED TAG)
  sync_crypto_reference.py sealed-frame KEY SEQ BODY   (SEQ in decimal; the whole frame)
  sync_crypto_reference.py unsealed-frame SEQ BODY     (SEQ in decimal; the whole frame)
  sync_crypto_reference.py -                           (commands from standard input, one a line)

An empty byte string is an empty argument: "" on the command line and on an input line,
which is split as a shell would split it. The exit status is 2 after a bad command.
"""

import hashlib
import hmac
import shlex
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

SECRET_SALT = b"lofen-gravu-x5"
CONNECTION_KEY_INFO = b"orvelo sync connection key"
CONFIRM_LABEL = b"confirm"
TAG_BYTES = 16


def public_key(private: bytes) -> bytes:
    key = X25519PrivateKey.from_private_bytes(private).public_key()
    return key.public_bytes(Encoding.Raw, PublicFormat.Raw)


def shared_secret(private: bytes, peer_public: bytes) -> bytes:
    return X25519PrivateKey.from_private_bytes(private).exchange(X25519PublicKey.from_public_bytes(peer_public))


def hkdf_sha256(input_key: bytes, salt: bytes, info: bytes, length: int) -> bytes:
    return HKDF(algorithm=hashes.SHA256(), length=length, salt=salt or None, info=info).derive(input_key)


def derive_secret(shared: bytes) -> bytes:
    return hkdf_sha256(shared, SECRET_SALT, b"", 32)


def confirm_mac(secret: bytes, pub_a: bytes, pub_b: bytes) -> bytes:
    return hmac.new(secret, CONFIRM_LABEL + pub_a + pub_b, hashlib.sha256).digest()


def direction_key(secret: bytes, first_nonce: bytes, second_nonce: bytes) -> bytes:
    return hkdf_sha256(secret, first_nonce + second_nonce, CONNECTION_KEY_INFO, 32)


def send_key(secret: bytes, own_nonce: bytes, peer_nonce: bytes) -> bytes:
    return direction_key(secret, own_nonce, peer_nonce)


def receive_key(secret: bytes, own_nonce: bytes, peer_nonce: bytes) -> bytes:
    return direction_key(secret, peer_nonce, own_nonce)


def aead_nonce(seq: int) -> bytes:
    return bytes(4) + seq.to_bytes(8, "big")


def seal(key: bytes, seq: int, aad: bytes, plain: bytes) -> tuple[bytes, bytes]:
    """The ciphertext (as long as plain) and the tag."""
    sealed = ChaCha20Poly1305(key).encrypt(aead_nonce(seq), plain, aad)
    return sealed[:-TAG_BYTES], sealed[-TAG_BYTES:]


def frame_header(seq: int, body_length: int) -> bytes:
    """The length field (seq, tag and body) and the seq, both big-endian."""
    return (8 + TAG_BYTES + body_length).to_bytes(4, "big") + seq.to_bytes(8, "big")


def sealed_frame(key: bytes, seq: int, body: bytes) -> bytes:
    """A control-link frame: header, tag, ciphertext; the header is the associated data."""
    header = frame_header(seq, len(body))
    sealed, tag = seal(key, seq, header, body)
    return header + tag + sealed


def unsealed_frame(seq: int, body: bytes) -> bytes:
    return frame_header(seq, len(body)) + bytes(TAG_BYTES) + body


COMMANDS = {
    "public-key": lambda private: [public_key(private)],
    "shared-secret": lambda private, peer: [shared_secret(private, peer)],
    "derive-secret": lambda shared: [derive_secret(shared)],
    "confirm-mac": lambda secret, a, b: [confirm_mac(secret, a, b)],
    "send-key": lambda secret, own, peer: [send_key(secret, own, peer)],
    "receive-key": lambda secret, own, peer: [receive_key(secret, own, peer)],
    "seal": lambda key, seq, aad, plain: list(seal(key, int(seq), aad, plain)),
    "sealed-frame": lambda key, seq, body: [sealed_frame(key, int(seq), body)],
    "unsealed-frame": lambda seq, body: [unsealed_frame(int(seq), body)],
}
NUMBER_ARGUMENTS = {"seal": {1}, "sealed-frame": {1}, "unsealed-frame": {0}}  # argument positions in decimal rather than hex


def run(command: str, values: list[str]) -> str:
    if command not in COMMANDS:
        raise ValueError(f"unknown command {command!r}")
    decimal = NUMBER_ARGUMENTS.get(command, set())
    inputs = [value if index in decimal else bytes.fromhex(value) for index, value in enumerate(values)]
    return " ".join(result.hex() for result in COMMANDS[command](*inputs))


def main(arguments: list[str]) -> int:
    if not arguments:
        print(__doc__, file=sys.stderr)
        return 2
    commands = [shlex.split(line) for line in sys.stdin if line.strip()] if arguments == ["-"] else [arguments]
    for command in commands:
        try:
            print(run(command[0], command[1:]))
        except (TypeError, ValueError) as error:
            print(f"{' '.join(command)}: {error}\n{__doc__}", file=sys.stderr)
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
