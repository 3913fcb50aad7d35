// Readers of the page's export formats, written for the tests from the
// formats' own rules (not the page's code): JCAMP-DX plain (AFFN)
// (X++(Y..Y)) data, zip archives, GIF block structure and LZW, and WebM's
// EBML elements. Each checks what it reads with node's assert.
import assert from "node:assert/strict";
import zlib from "node:zlib";

// An independent reader of plain (AFFN) JCAMP-DX (X++(Y..Y)) data: the
// labelled records, then each data line's abscissa checked against its
// place and its ordinates scaled by YFACTOR.
export function parseAffn(text) {
  assert.ok(text.endsWith("\r\n"), "the file ends with CR LF");
  const lines = text.slice(0, -2).split("\r\n");
  const labels = new Map();
  let data = null;
  for (const line of lines) {
    assert.ok(line.length <= 80, `a line of ${line.length} characters`);
    const m = /^##([^=]+)=(.*)$/.exec(line);
    if (m) {
      labels.set(m[1], m[2]);
      if (m[1] === "XYDATA") data = [];
      else if (data) data.done = true;
    } else {
      assert.ok(data && !data.done, `a data line outside ##XYDATA: ${line}`);
      data.push(line);
    }
  }
  const num = (k) => Number(labels.get(k));
  const [xf, yf, firstx, deltax, n] = ["XFACTOR", "YFACTOR", "FIRSTX", "DELTAX", "NPOINTS"].map(
    num,
  );
  const ys = [];
  for (const line of data) {
    const f = line.trim().split(/ +/);
    assert.ok(
      f.every((v) => /^-?\d+$/.test(v)),
      `not whole numbers: ${line}`,
    );
    const x = Number(f[0]) * xf;
    assert.ok(
      Math.abs(x - (firstx + ys.length * deltax)) < 1e-6 * Math.max(1, Math.abs(x)),
      `line's X ${x} at point ${ys.length}`,
    );
    for (const v of f.slice(1)) ys.push(Number(v) * yf);
  }
  assert.equal(ys.length, n);
  return {
    labels,
    first: lines[0],
    last: lines[lines.length - 1],
    ys,
    xs: ys.map((_, i) => firstx + i * deltax),
  };
}

// A zip reader: the end record, the central directory, each local
// header, the data inflated by zlib and checked with zlib's CRC-32.
export function unzip(buf) {
  const v = new DataView(buf.buffer, buf.byteOffset, buf.byteLength);
  const end = buf.length - 22;
  assert.equal(v.getUint32(end, true), 0x06054b50, "end of central directory");
  const count = v.getUint16(end + 10, true);
  let at = v.getUint32(end + 16, true);
  assert.equal(
    at + v.getUint32(end + 12, true),
    end,
    "the central directory ends at the end record",
  );
  const out = [];
  for (let i = 0; i < count; ++i) {
    assert.equal(v.getUint32(at, true), 0x02014b50);
    const [flags, method, crc, csize, usize, nlen, elen, clen, local] = [
      v.getUint16(at + 8, true),
      v.getUint16(at + 10, true),
      v.getUint32(at + 16, true),
      v.getUint32(at + 20, true),
      v.getUint32(at + 24, true),
      v.getUint16(at + 28, true),
      v.getUint16(at + 30, true),
      v.getUint16(at + 32, true),
      v.getUint32(at + 42, true),
    ];
    const name = Buffer.from(buf.subarray(at + 46, at + 46 + nlen)).toString("utf8");
    at += 46 + nlen + elen + clen;
    assert.equal(v.getUint32(local, true), 0x04034b50);
    assert.equal(v.getUint16(local + 8, true), method);
    assert.equal(v.getUint32(local + 14, true), crc);
    assert.equal(
      Buffer.from(buf.subarray(local + 30, local + 30 + v.getUint16(local + 26, true))).toString(
        "utf8",
      ),
      name,
    );
    const start = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
    const raw = buf.subarray(start, start + csize);
    const data =
      method === 8
        ? zlib.inflateRawSync(raw)
        : method === 0
          ? Buffer.from(raw)
          : assert.fail(`method ${method}`);
    assert.equal(data.length, usize);
    assert.equal(zlib.crc32(data), crc, `${name}: CRC`);
    out.push({
      name,
      flags,
      method,
      data,
      time: v.getUint16(local + 10, true),
      day: v.getUint16(local + 12, true),
    });
  }
  return out;
}

// The GIF's blocks, walked: header, screen, colour table, then
// extensions and images up to the trailer. Returns the frames with their
// delay and the loop count.
export function walkGif(b) {
  assert.equal(Buffer.from(b.subarray(0, 6)).toString("latin1"), "GIF89a");
  const u16 = (i) => b[i] | (b[i + 1] << 8);
  const g = { width: u16(6), height: u16(8), frames: [], loop: null };
  let at = 13;
  const gct = b[10] & 0x80 ? 3 * (2 << (b[10] & 7)) : 0;
  g.palette = b.subarray(at, at + gct);
  at += gct;
  const subBlocks = () => {
    const parts = [];
    while (b[at] !== 0) (parts.push(b.subarray(at + 1, at + 1 + b[at])), (at += 1 + b[at]));
    at += 1;
    return Buffer.concat(parts);
  };
  let delay = null;
  for (;;) {
    const kind = b[at++];
    if (kind === 0x3b) break;
    if (kind === 0x21) {
      const label = b[at++];
      const data = subBlocks();
      if (label === 0xf9) delay = (data[1] | (data[2] << 8)) * 10;
      if (label === 0xff && data.subarray(0, 11).toString("latin1") === "NETSCAPE2.0")
        g.loop = data[12] | (data[13] << 8);
    } else if (kind === 0x2c) {
      const [x, y, w, hh, flags] = [u16(at), u16(at + 2), u16(at + 4), u16(at + 6), b[at + 8]];
      at += 9;
      if (flags & 0x80) at += 3 * (2 << (flags & 7));
      const minCode = b[at++];
      g.frames.push({ x, y, w, h: hh, delay, minCode, lzw: subBlocks() });
    } else assert.fail(`unknown block 0x${kind.toString(16)} at ${at - 1}`);
  }
  assert.equal(at, b.length, "nothing after the trailer");
  return g;
}

// GIF's LZW: variable-width codes, least significant bit first.
export function lzwDecode(data, minCode, count) {
  const clear = 1 << minCode;
  let size = minCode + 1;
  let dict = [];
  const reset = () => {
    dict = Array.from({ length: clear + 2 }, (_, i) => [i]);
    size = minCode + 1;
  };
  reset();
  const out = [];
  let prev = null;
  let bits = 0;
  let acc = 0;
  for (let i = 0; i < data.length && out.length < count; ++i) {
    acc |= data[i] << bits;
    bits += 8;
    while (bits >= size) {
      const code = acc & ((1 << size) - 1);
      acc >>>= size;
      bits -= size;
      if (code === clear) {
        reset();
        prev = null;
        continue;
      }
      if (code === clear + 1) return out;
      let entry;
      if (code < dict.length) entry = dict[code];
      else if (code === dict.length && prev) entry = [...prev, prev[0]];
      else assert.fail(`bad LZW code ${code}`);
      out.push(...entry);
      if (prev && dict.length < 4096) dict.push([...prev, entry[0]]);
      if (dict.length === 1 << size && size < 12) ++size;
      prev = entry;
    }
  }
  return out;
}

// EBML: each element an ID (its length marked by the first byte's
// leading zeros, the marker kept) and a size (the same, the marker
// dropped; all ones: unknown, which MediaRecorder writes for its
// segment and clusters).
export function ebml(buf) {
  const vint = (at, keepMarker) => {
    const first = buf[at];
    let len = 1;
    while (len <= 8 && !(first & (0x80 >> (len - 1)))) ++len;
    assert.ok(len <= 8, `bad EBML number at ${at}`);
    let v = keepMarker ? first : first & (0xff >> len);
    let ones = v === 0xff >> len;
    for (let i = 1; i < len; ++i)
      ((v = v * 256 + buf[at + i]), (ones = ones && buf[at + i] === 0xff));
    return { v, len, unknown: !keepMarker && ones };
  };
  const masters = new Set([0x1a45dfa3, 0x18538067, 0x1654ae6b, 0xae, 0x1f43b675, 0xa0, 0xe0]);
  const found = [];
  (function walk(from, to, depth) {
    let at = from;
    while (at < to) {
      const id = vint(at, true);
      const size = vint(at + id.len, false);
      const start = at + id.len + size.len;
      const end = size.unknown ? to : start + size.v;
      found.push({ id: id.v, start, end, depth });
      if (masters.has(id.v)) {
        if (size.unknown && id.v === 0x1f43b675) {
          // A cluster of unknown size ends where the next cluster begins.
          walk(start, to, depth + 1);
          return;
        }
        walk(start, end, depth + 1);
      }
      at = end;
    }
  })(0, buf.length, 0);
  return found;
}
