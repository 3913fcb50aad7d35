// The moments of one loop of a vibration for an exported animation: the
// displacement factor of each frame follows a sine over one whole period,
// so that the last frame leads smoothly back into the first and the loop
// has no seam.

export function loopPhases(frames) {
  const out = [];
  for (let k = 0; k < frames; ++k) out.push(Math.sin((2 * Math.PI * k) / frames));
  return out;
}

// The frame count and delay of a loop of `seconds` per period at about
// `fps` frames a second (GIF delays are whole hundredths of a second).
export function loopTiming(seconds, fps) {
  const delay = Math.max(2, Math.round(100 / fps)) * 10; // ms
  return { frames: Math.max(4, Math.round((seconds * 1000) / delay)), delayMs: delay };
}
