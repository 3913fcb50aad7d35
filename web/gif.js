// The animation as an animated GIF (gifenc): frames of RGBA pixels, one
// palette for all of them (so that colours do not flicker from frame to
// frame), looping for ever.
import gifenc from "gifenc";

const { GIFEncoder, quantize, applyPalette } = gifenc;

// frames: [Uint8ClampedArray | Uint8Array of width x height x 4].
export function encodeGif(frames, width, height, delayMs) {
  if (!frames.length) throw new Error("no frames to write");
  // The palette from every frame's pixels: every `per`-th pixel of each,
  // about a million in all.
  const pixels = width * height;
  const per = Math.max(1, Math.ceil((frames.length * pixels) / 1e6));
  const sample = new Uint8Array(frames.length * Math.ceil(pixels / per) * 4);
  let n = 0;
  for (const f of frames)
    for (let p = 0; p < pixels; p += per) {
      sample.set(f.subarray(4 * p, 4 * p + 4), n);
      n += 4;
    }
  const palette = quantize(sample.subarray(0, n), 256);
  const gif = GIFEncoder();
  frames.forEach((f, i) =>
    gif.writeFrame(applyPalette(f, palette), width, height, {
      palette: i === 0 ? palette : undefined,
      delay: delayMs,
      repeat: 0,
    }),
  );
  gif.finish();
  return gif.bytes();
}
