// The animation as a WebM video, recorded by the browser's MediaRecorder
// from a canvas on which the frames are drawn one by one; each drawn
// frame is handed to the recorder at once (a capture stream at 0 frames
// a second, stepped by requestFrame), so the video has the frames drawn,
// `delayMs` apart.

export function webmType() {
  if (typeof MediaRecorder !== "function") return null;
  return (
    ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"].find((t) =>
      MediaRecorder.isTypeSupported(t),
    ) || null
  );
}

// draw(k) paints frame k on the canvas. Resolves to the video's Blob.
export async function recordWebm(canvas, draw, frames, delayMs, loops = 1) {
  const type = webmType();
  if (!type)
    throw new Error("this browser cannot record WebM video (no MediaRecorder for video/webm)");
  const stream = canvas.captureStream(0);
  const track = stream.getVideoTracks()[0];
  const recorder = new MediaRecorder(stream, { mimeType: type, videoBitsPerSecond: 4e6 });
  const chunks = [];
  recorder.ondataavailable = (e) => e.data.size && chunks.push(e.data);
  const stopped = new Promise((resolve, reject) => {
    recorder.onstop = resolve;
    recorder.onerror = (e) => reject(e.error || new Error("the recording failed"));
  });
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  recorder.start();
  for (let l = 0; l < loops; ++l)
    for (let k = 0; k < frames; ++k) {
      draw(k);
      track.requestFrame();
      await wait(delayMs);
    }
  recorder.stop();
  await stopped;
  track.stop();
  return new Blob(chunks, { type: "video/webm" });
}
