"""Readers of IPS and BPS patches, written from the formats' own descriptions, to check what
marlterrain writes without its own code.

IPS: "PATCH", then records until the three bytes "EOF": a 3-byte big-endian offset, a 2-byte
big-endian size and that many bytes; a size of 0 makes a run record, a 2-byte count and the
byte to repeat. Three bytes after "EOF", if there, are the length to cut the result to.

BPS: "BPS1", then the numbers source size, target size and metadata size (each a run of
bytes with 7 bits of value, the last byte flagged by 0x80, each further byte adding one more
to the value than plain base 128 would), the metadata, then actions up to the last 12 bytes:
a number whose low 2 bits are the command and the rest the length minus 1. SourceRead copies
the source's bytes at the output's position, TargetRead takes bytes from the patch,
SourceCopy and TargetCopy move their own cursor by a signed number (low bit the sign) and
copy from the source or from the output written so far. Then the CRC-32s of source, target
and of the patch up to its last 4 bytes, little-endian.
"""


def crc32(data):
    # Bit by bit, from the polynomial, so that no table is shared with anyone.
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ (0xEDB88320 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF


class PatchError(Exception):
    pass


def ips_records(patch):
    """The (offset, bytes) writes of an IPS patch, and the length to cut to or None."""
    if patch[:5] != b"PATCH":
        raise PatchError("no PATCH")
    at, writes = 5, []
    while True:
        if at + 3 > len(patch):
            raise PatchError("no EOF")
        if patch[at:at + 3] == b"EOF":
            at += 3
            break
        offset = int.from_bytes(patch[at:at + 3], "big")
        size = int.from_bytes(patch[at + 3:at + 5], "big")
        at += 5
        if size:
            data = patch[at:at + size]
            if len(data) != size:
                raise PatchError("short record")
            at += size
        else:
            count = int.from_bytes(patch[at:at + 2], "big")
            data = patch[at + 2:at + 3] * count
            at += 3
        writes.append((offset, bytes(data)))
    rest = patch[at:]
    if len(rest) not in (0, 3):
        raise PatchError("bytes after EOF")
    return writes, int.from_bytes(rest, "big") if rest else None


def apply_ips(patch, source):
    writes, cut = ips_records(patch)
    out = bytearray(source)
    for offset, data in writes:
        if len(out) < offset + len(data):
            out.extend(bytes(offset + len(data) - len(out)))
        out[offset:offset + len(data)] = data
    if cut is not None and cut < len(out):
        del out[cut:]
    return bytes(out)


def _number(data, at):
    value, shift = 0, 1
    while True:
        x = data[at]
        at += 1
        value += (x & 0x7F) * shift
        if x & 0x80:
            return value, at
        shift <<= 7
        value += shift


def bps_parts(patch):
    """(source size, target size, metadata, actions as (command, length), CRCs)."""
    if patch[:4] != b"BPS1":
        raise PatchError("no BPS1")
    if crc32(patch[:-4]) != int.from_bytes(patch[-4:], "little"):
        raise PatchError("patch CRC")
    end = len(patch) - 12
    source_size, at = _number(patch, 4)
    target_size, at = _number(patch, at)
    meta_size, at = _number(patch, at)
    metadata = patch[at:at + meta_size]
    at += meta_size
    actions = []
    while at < end:
        data, at = _number(patch, at)
        command, length = data & 3, (data >> 2) + 1
        extra = None
        if command == 1:
            extra = patch[at:at + length]
            at += length
        elif command in (2, 3):
            extra, at = _number(patch, at)
        actions.append((command, length, extra))
    crcs = [int.from_bytes(patch[end + 4 * i:end + 4 * i + 4], "little") for i in range(3)]
    return source_size, target_size, metadata, actions, crcs


def apply_bps(patch, source):
    source_size, target_size, _, actions, crcs = bps_parts(patch)
    if source_size != len(source) or crcs[0] != crc32(source):
        raise PatchError("another source")
    out = bytearray()
    source_cursor = target_cursor = 0
    for command, length, extra in actions:
        if command == 0:
            out += source[len(out):len(out) + length]
        elif command == 1:
            out += extra
        else:
            step = -(extra >> 1) if extra & 1 else extra >> 1
            if command == 2:
                source_cursor += step
                out += source[source_cursor:source_cursor + length]
                source_cursor += length
            else:
                target_cursor += step
                for _ in range(length):
                    out.append(out[target_cursor])
                    target_cursor += 1
    if len(out) != target_size or crc32(out) != crcs[1]:
        raise PatchError("target")
    return bytes(out)
