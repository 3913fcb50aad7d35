// An output as the blocks the program wrote it in, read as one run of
// bytes without joining them (a join would copy the whole output once
// more). It offers what web/gaussian.js reads a Uint8Array with: length,
// at(), indexOf() of a byte and subarray(), which is a view when the range
// lies in one block and a copy of that (short) range when it does not.
export function chunkedBytes(blocks) {
  const starts = [];
  let length = 0;
  for (const b of blocks) {
    starts.push(length);
    length += b.length;
  }
  let last = 0; // the block of the last lookup: reads go mostly forward

  // The block that holds byte i (0 <= i < length).
  function blockOf(i) {
    if (i >= starts[last] && i < starts[last] + blocks[last].length) return last;
    let lo = 0;
    let hi = blocks.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (starts[mid] <= i) lo = mid;
      else hi = mid - 1;
    }
    // Empty blocks share their start with the next one.
    while (blocks[lo].length === 0) ++lo;
    return (last = lo);
  }

  return {
    length,
    blocks,
    at(i) {
      if (i < 0 || i >= length) return undefined;
      const k = blockOf(i);
      return blocks[k][i - starts[k]];
    },
    indexOf(byte, from = 0) {
      if (from >= length) return -1;
      for (let k = blockOf(Math.max(from, 0)); k < blocks.length; ++k) {
        const at = blocks[k].indexOf(byte, Math.max(from - starts[k], 0));
        if (at >= 0) return starts[k] + at;
      }
      return -1;
    },
    subarray(begin, end = length) {
      begin = Math.max(0, Math.min(begin, length));
      end = Math.max(begin, Math.min(end, length));
      if (begin === end) return new Uint8Array(0);
      const k = blockOf(begin);
      if (end <= starts[k] + blocks[k].length)
        return blocks[k].subarray(begin - starts[k], end - starts[k]);
      const out = new Uint8Array(end - begin);
      for (let j = k, at = 0; at < out.length; ++j) {
        const part = blocks[j].subarray(Math.max(begin - starts[j], 0), end - starts[j]);
        out.set(part, at);
        at += part.length;
      }
      return out;
    },
  };
}
