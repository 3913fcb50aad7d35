// Work spread over animation frames, so that no frame waits for all of it.
// The page has one queue of such work, and each frame takes one piece of
// it: a step of a run, or a job given on its own (later()), so that two
// long pieces never fall in one frame, whoever asked for them.
//
// A run is a list of steps, each in a frame of its own; a step that
// returns true is a slice of a longer job and runs again in a later frame.
// A run's first step waits a frame, so that it does not share the frame of
// the work that started the run (a message, a click). A new run, or
// cancel(), stops the one before. While a run has steps left, the page's
// root element has data-drawing (the tests wait for it to go).

const queue = []; // functions, each one frame's work
let asked = false; // a frame is asked for

function ask() {
  if (asked || queue.length === 0) return;
  asked = true;
  requestAnimationFrame(() => {
    asked = false;
    try {
      // A piece that finds it has nothing left to do (its run was
      // stopped) says so, and the next takes its frame.
      while (queue.length && queue.shift()() === false);
    } finally {
      ask();
    }
  });
}

// fn in a frame of its own, after the work already queued.
export function later(fn) {
  queue.push(fn);
  ask();
}

export function frameSteps() {
  let current = 0; // the run whose steps may still go on
  const busy = (on) => {
    if (on) document.documentElement.dataset.drawing = "";
    else delete document.documentElement.dataset.drawing;
  };

  function run(steps, onError) {
    const mine = ++current;
    let i = -1; // the frame that waits
    const next = () => {
      if (mine !== current) return false;
      try {
        if (i < 0) ++i;
        else if (i < steps.length && steps[i]() !== true) ++i;
      } catch (err) {
        cancel();
        onError(err);
        return;
      }
      if (i < steps.length) later(next);
      else busy(false);
    };
    busy(true);
    later(next);
  }

  function cancel() {
    ++current;
    busy(false);
  }

  return { run, cancel };
}
