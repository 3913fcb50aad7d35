// The mode table: number, frequency, intensity, and reduced mass and force
// constant where the output has them; imaginary modes and rigid motions
// marked. Only the rows in and near the visible part of its scrolling box
// are in the page, between two spacers that give the scrollbar the length
// and position of all the rows: thousands of rows would cost the page tens
// of MiB and long frames to lay out. A table of a few hundred rows is made
// whole. Its tbody's data-rows is the number of modes the table holds,
// shown or not, once it is set up.
//
// Every row is one line high but those of the rigid motions (a handful),
// whose text may take two lines on a narrow screen: a row's place is found
// from the two heights, measured on rows in the page.

const MARGIN = 40; // rows made beyond each edge of the visible part
const WHOLE = 200; // a table of at most this many rows is made whole
const GUESS_HEIGHT = 20; // a row's height in pixels, until one is measured

const RIGID = "rotation or translation";
const IMAGINARY = "imaginary";

const fixed = (v, d) => (v === null || v === undefined ? "" : isFinite(v) ? v.toFixed(d) : "****");
const has = (v) => v !== null && v !== undefined;

// table: the #modes table, with its thead and tbody, alone in its scrolling
// box; onSelect(i): a click on mode i's row.
export function modeTable(table, onSelect) {
  const head = table.querySelector("thead");
  const body = table.querySelector("tbody");
  const box = table.parentElement;
  let modes = null; // the modes shown, null when none
  let rigid = new Set();
  let more = false; // the reduced mass and force constant columns
  let selected = -1;
  let rowHeight = 0; // a row's height, measured; 0 until then
  let rigidExtra = 0; // how much higher a rigid motion's row is, measured
  let rigidMeasured = false;
  let rigidSorted = []; // the rigid modes, in order
  let from = 0; // the rows in the page: from to to - 1, by their mode
  let to = 0;
  let made = new Map(); // mode -> its tr, of those
  const above = spacer();
  const below = spacer();
  let scheduled = false;

  function spacer() {
    const tr = document.createElement("tr");
    tr.className = "spacer";
    tr.setAttribute("aria-hidden", "true");
    tr.append(document.createElement("td"));
    return tr;
  }

  const kind = (i) => (rigid.has(i) ? RIGID : modes[i].freq < 0 ? IMAGINARY : "");

  function texts(i) {
    const m = modes[i];
    const cells = [String(i + 1), fixed(m.freq, 4), fixed(m.ir, 4)];
    if (more) cells.push(fixed(m.rmass, 4), fixed(m.frc, 4));
    cells.push(kind(i));
    return cells;
  }

  function makeRow(i) {
    const tr = document.createElement("tr");
    tr.dataset.mode = i;
    tr.setAttribute("aria-rowindex", i + 2);
    if (i === selected) tr.classList.add("selected");
    if (rigid.has(i)) tr.classList.add("rigid");
    if (modes[i].freq < 0) tr.classList.add("imaginary");
    for (const v of texts(i)) {
      const td = document.createElement("td");
      td.textContent = v;
      tr.append(td);
    }
    return tr;
  }

  // A hidden row of no height in the head, as wide in each column as the
  // widest text of any mode (digits are all of one width, and no narrower
  // than a sign or a point), so that the columns keep their widths
  // whichever rows are in the page.
  function sizer() {
    const lo = [Infinity, Infinity, Infinity, Infinity];
    const hi = [-Infinity, -Infinity, -Infinity, -Infinity];
    const fields = ["freq", "ir", "rmass", "frc"];
    let rigidSeen = false;
    let imaginarySeen = false;
    for (let i = 0; i < modes.length; ++i) {
      const m = modes[i];
      for (let k = 0; k < 4; ++k) {
        const v = m[fields[k]];
        if (has(v) && isFinite(v)) ((lo[k] = Math.min(lo[k], v)), (hi[k] = Math.max(hi[k], v)));
      }
      if (rigid.has(i)) rigidSeen = true;
      else if (m.freq < 0) imaginarySeen = true;
    }
    const widest = (k) =>
      "0".repeat(
        Math.max(4, ...[lo[k], hi[k]].filter((v) => isFinite(v)).map((v) => fixed(v, 4).length)),
      );
    const cells = ["0".repeat(String(modes.length).length), widest(0), widest(1)];
    if (more) cells.push(widest(2), widest(3));
    cells.push(rigidSeen ? RIGID : imaginarySeen ? IMAGINARY : "");
    const tr = document.createElement("tr");
    tr.className = "sizer";
    tr.setAttribute("aria-hidden", "true");
    for (const v of cells) {
      const td = document.createElement("td");
      td.textContent = v;
      tr.append(td);
    }
    return tr;
  }

  // Where the rows are in the box's content, and the part of them that
  // is seen (below the header, which stays at the top).
  function place() {
    const origin = box.getBoundingClientRect().top + box.clientTop - box.scrollTop;
    const bodyTop = body.getBoundingClientRect().top - origin;
    const th = head.querySelector("th");
    const headBottom = th ? th.getBoundingClientRect().bottom - origin : 0;
    return {
      bodyTop,
      seenTop: Math.max(box.scrollTop, headBottom),
      seenBottom: box.scrollTop + box.clientHeight,
    };
  }

  // The top of mode i's row in the tbody (i = the count: the bottom of
  // the last).
  function offset(i) {
    let k = 0;
    while (k < rigidSorted.length && rigidSorted[k] < i) ++k;
    return i * (rowHeight || GUESS_HEIGHT) + k * rigidExtra;
  }

  // The mode whose row holds height y of the tbody.
  function modeAt(y) {
    const n = modes.length;
    let i = Math.min(n, Math.max(0, Math.floor(y / (rowHeight || GUESS_HEIGHT))));
    while (i > 0 && offset(i) > y) --i;
    while (i < n && offset(i + 1) <= y) ++i;
    return i;
  }

  // The modes seen, first and past the last.
  function seen() {
    const { bodyTop, seenTop, seenBottom } = place();
    const first = modeAt(seenTop - bodyTop);
    return [first, Math.max(first, Math.min(modes.length, modeAt(seenBottom - bodyTop) + 1))];
  }

  // The rows for what is seen, made unless the rows in the page still
  // reach half the margin beyond it on both sides.
  function render() {
    const n = modes.length;
    let [a, b] = [0, n];
    if (n > WHOLE) {
      const [first, last] = seen();
      const enough =
        (first - from >= MARGIN / 2 || from === 0) && (to - last >= MARGIN / 2 || to === n);
      if (first >= from && last <= to && to > from && enough) return;
      a = Math.max(0, first - MARGIN);
      b = Math.min(n, last + MARGIN);
    }
    if (a === from && b === to && (to > from || n === 0)) return;
    const next = new Map();
    const rows = [];
    for (let i = a; i < b; ++i) {
      const tr = made.get(i) || makeRow(i);
      next.set(i, tr);
      rows.push(tr);
    }
    made = next;
    from = a;
    to = b;
    above.firstChild.style.height = `${offset(a)}px`;
    below.firstChild.style.height = `${offset(n) - offset(b)}px`;
    body.replaceChildren(...(a > 0 ? [above] : []), ...rows, ...(b < n ? [below] : []));
    if (measure(a, b) && n > WHOLE) {
      // The spacers take the heights measured, and the rows seen are found
      // again with them.
      from = to = 0;
      render();
    }
  }

  // The heights unknown: the next render measures them again.
  function forget() {
    from = to = 0;
    rowHeight = rigidExtra = 0;
    rigidMeasured = false;
  }

  // The heights of a row and of a rigid motion's row, from rows a to b - 1
  // now in the page, as far as they are not known yet: whether one was
  // learnt.
  function measure(a, b) {
    const height = (i) => made.get(i).getBoundingClientRect().height;
    let learnt = false;
    if (!rowHeight) {
      let i = a;
      while (i < b && rigid.has(i)) ++i;
      if (i < b && height(i) > 0) ((rowHeight = height(i)), (learnt = true));
    }
    if (rowHeight && !rigidMeasured) {
      const i = rigidSorted.find((r) => r >= a && r < b);
      if (i !== undefined && height(i) > 0) {
        rigidExtra = Math.max(0, height(i) - rowHeight);
        rigidMeasured = true;
        learnt ||= rigidExtra > 0;
      }
    }
    return learnt;
  }

  function schedule() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      scheduled = false;
      if (modes) render();
    });
  }
  box.addEventListener("scroll", schedule, { passive: true });
  // A box of another width may wrap the rigid motions' text otherwise: the
  // heights are measured again.
  let width = 0;
  new ResizeObserver(() => {
    if (box.clientWidth !== width && modes) {
      width = box.clientWidth;
      forget();
    }
    schedule();
  }).observe(box);
  body.addEventListener("click", (e) => {
    const tr = e.target.closest("tr[data-mode]");
    if (tr) onSelect(Number(tr.dataset.mode));
  });
  // From the keyboard, once the table has the focus (a click, or Tab):
  // the arrows select the mode above or below, Page Up and Down a box's
  // height of them, Home and End the first and the last.
  box.tabIndex = 0;
  box.setAttribute("aria-label", "Modes: the arrow keys select another");
  box.addEventListener("keydown", (e) => {
    if (!modes || modes.length === 0 || e.altKey || e.ctrlKey || e.metaKey) return;
    const page = Math.max(1, Math.floor(box.clientHeight / (rowHeight || GUESS_HEIGHT)) - 2);
    const last = modes.length - 1;
    const at = selected < 0 ? 0 : selected;
    const to = {
      ArrowDown: at + 1,
      ArrowUp: at - 1,
      PageDown: at + page,
      PageUp: at - page,
      Home: 0,
      End: last,
    }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const i = Math.max(0, Math.min(last, to));
    if (i !== selected) onSelect(i);
  });

  // The box scrolled, as little as it takes, so that mode i's row is seen,
  // and that row made.
  function reveal(i) {
    const { bodyTop, seenTop, seenBottom } = place();
    const top = bodyTop + offset(i);
    const bottom = bodyTop + offset(i + 1);
    if (top < seenTop) box.scrollTop -= seenTop - top;
    else if (bottom > seenBottom) box.scrollTop += bottom - seenBottom;
    render();
  }

  // The modes of a file (rigid: the indices of its rotations and
  // translations), mode chosen (-1: none) marked and in view.
  function show(list, rigidModes, chosen = -1) {
    modes = list;
    rigid = rigidModes;
    more = modes.some((m) => has(m.rmass));
    selected = -1;
    const names = ["Mode", "Frequency (cm\u207b\u00b9)", "Intensity (km/mol)"];
    if (more) names.push("Red. mass (amu)", "Frc const (mDyne/\u00c5)");
    names.push("");
    const tr = document.createElement("tr");
    for (const name of names) {
      const th = document.createElement("th");
      th.textContent = name;
      tr.append(th);
    }
    head.replaceChildren(tr, sizer());
    // For a screen reader: the rows in the page are some of all these.
    table.setAttribute("aria-rowcount", modes.length + 1);
    above.firstChild.colSpan = below.firstChild.colSpan = names.length;
    body.replaceChildren();
    made = new Map();
    rigidSorted = [...rigid].sort((x, y) => x - y);
    forget();
    width = box.clientWidth;
    box.scrollTop = 0;
    render();
    body.dataset.rows = modes.length;
    if (modes[chosen]) select(chosen);
  }

  // Mode i selected: its row marked and brought into view.
  function select(i) {
    if (!modes || !modes[i]) return;
    made.get(selected)?.classList.remove("selected");
    selected = i;
    reveal(i);
    made.get(i)?.classList.add("selected");
  }

  function clear() {
    modes = null;
    selected = -1;
    made = new Map();
    from = to = 0;
    head.replaceChildren();
    body.replaceChildren();
    table.removeAttribute("aria-rowcount");
    delete body.dataset.rows;
  }

  return { show, select, clear };
}
