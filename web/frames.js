// Work spread over animation frames, so that no frame waits for all of it.
// A run is a list of steps, each in a frame of its own; a step that
// returns true is a slice of a longer job and runs again in the next
// frame. A new run, or cancel(), stops the one before. While a run has
// steps left, the page's root element has data-drawing (the tests wait for
// it to go).
export function frameSteps() {
  let current = 0; // the run whose steps may still go on
  const busy = (on) => {
    if (on) document.documentElement.dataset.drawing = "";
    else delete document.documentElement.dataset.drawing;
  };

  function run(steps, onError) {
    const mine = ++current;
    let i = 0;
    const next = () => {
      if (mine !== current) return;
      try {
        if (i < steps.length && steps[i]() !== true) ++i;
      } catch (err) {
        cancel();
        onError(err);
        return;
      }
      if (i < steps.length) requestAnimationFrame(next);
      else busy(false);
    };
    busy(true);
    requestAnimationFrame(next);
  }

  function cancel() {
    ++current;
    busy(false);
  }

  return { run, cancel };
}
