// Work spread over animation frames, so that no frame waits for all of it.
// A run is a list of steps, each in a frame of its own; a step that
// returns true is a slice of a longer job and runs again in the next
// frame. A new run, or cancel(), stops the one before.
export function frameSteps() {
  let current = 0; // the run whose steps may still go on

  function run(steps, onError) {
    const mine = ++current;
    let i = 0;
    const next = () => {
      if (mine !== current || i >= steps.length) return;
      try {
        if (steps[i]() !== true) ++i;
      } catch (err) {
        current++;
        onError(err);
        return;
      }
      if (i < steps.length) requestAnimationFrame(next);
    };
    requestAnimationFrame(next);
  }

  return { run, cancel: () => ++current };
}
