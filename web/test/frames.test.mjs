// The page's one queue of frame work (web/frames.js), with frames given by
// hand: one piece a frame, whoever queued it; a run's first step a frame
// after it was started; a stopped run's pieces give their frame to the
// next; a failing step ends its run only.
//   node --test web/test/frames.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";

const asked = []; // the callbacks of the frames asked for
globalThis.requestAnimationFrame = (cb) => asked.push(cb);
globalThis.document = { documentElement: { dataset: {} } };
const { frameSteps, later } = await import("../frames.js");

// One frame: the callbacks asked for until now run; what ran is returned.
let ran = [];
function frame() {
  ran = [];
  for (const cb of asked.splice(0)) cb();
  return ran;
}
const piece = (name, result) => () => (ran.push(name), result);
const drawing = () => "drawing" in document.documentElement.dataset;

test("one piece a frame: a run's steps and the jobs given meanwhile take turns", () => {
  const run = frameSteps();
  run.run([piece("a"), piece("b"), piece("c")], assert.fail);
  later(piece("j1"));
  assert.ok(drawing());
  // The run's first frame waits, so the job given after it comes first.
  const frames = [];
  for (let k = 0; k < 8 && (asked.length || frames.length === 0); ++k) frames.push(frame());
  assert.deepEqual(frames.flat(), ["j1", "a", "b", "c"]);
  for (const f of frames) assert.ok(f.length <= 1, `one piece a frame: ${f}`);
  assert.equal(frames[0].length, 0, "the run's first frame is its own wait");
  assert.ok(!drawing());
  assert.equal(asked.length, 0, "no frame is asked for when nothing is left");
});

test("a slice that returns true runs again; a new run stops the one before", () => {
  const run = frameSteps();
  let slices = 0;
  run.run([() => (ran.push("slice"), ++slices < 3), piece("after")], assert.fail);
  frame(); // the wait
  assert.deepEqual(frame(), ["slice"]);
  assert.deepEqual(frame(), ["slice"]);
  // Another file selected: the old run's queued piece gives its frame up,
  // so the new run's wait falls in this very frame.
  run.run([piece("new")], assert.fail);
  assert.deepEqual(frame(), []);
  assert.deepEqual(frame(), ["new"]);
  assert.equal(slices, 2);
  assert.ok(!drawing());
  frame();
  assert.equal(asked.length, 0);
});

test("a step that throws ends its run with the error, and the queue goes on", () => {
  const run = frameSteps();
  const errors = [];
  run.run(
    [
      () => {
        throw new Error("cannot draw");
      },
      piece("never"),
    ],
    (err) => errors.push(err.message),
  );
  later(piece("job"));
  const all = [];
  while (asked.length) all.push(...frame());
  assert.deepEqual(errors, ["cannot draw"]);
  assert.deepEqual(all, ["job"]);
  assert.ok(!drawing());
  // A job that throws does not stop the frames either.
  later(() => {
    throw new Error("job failed");
  });
  later(piece("next"));
  assert.throws(() => frame(), /job failed/);
  assert.deepEqual(frame(), ["next"]);
});
