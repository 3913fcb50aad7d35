// The words the page and its worker share: the kinds of message between
// them, and the states of a file in the list (also its li's data-state,
// which the tests wait on). Each is spelt here alone.

// The page to the worker: convert a file, send one mode's displacements,
// forget a file, make a GIF of these frames. The worker to the page: the
// program is loaded (and what it has), how far the reading has come, the
// run's result, a mode's displacements, the GIF's bytes.
export const Message = Object.freeze({
  convert: "convert",
  mode: "mode",
  forget: "forget",
  gif: "gif",
  ready: "ready",
  progress: "progress",
  done: "done",
});

// The stages of a file being converted, in their order, which its item
// shows with their progress: the file read into the worker, the program
// reading it and writing the output, the output read for the view.
export const Stage = Object.freeze({
  reading: "reading",
  converting: "converting",
  drawing: "drawing",
});

export const FileState = Object.freeze({
  reading: "reading",
  converting: "converting",
  written: "written",
  failed: "failed",
});
