// The list of dropped files. Each file is a record (its name and the
// folder the browser gave, the File itself and its options; its state; the
// program's output, report or warnings, and what the page shows of it)
// that carries its own item of the list. The records are made and changed
// here alone, through the list's calls; the rest of the page reads them.
// An item shows the file's name (told apart from others of the same
// name), its state and progress, its download under a name no other
// download has, its options (and a form to change them), the program's
// report when it failed and its warnings when it succeeded, with a
// one-click conversion in km/mol where the warning suggests it.
import { FileState, Stage } from "./messages.js";
import { rowLabels, downloadNames } from "./names.js";
import { summary } from "./options.js";
import { optionsForm } from "./optionsform.js";

const UNIT_HINT = "--int-unit=km/mol";

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// A written file that the page cannot show: its download is whole all the
// same.
export const unshownText = (why) =>
  `The page cannot show this file (${why}); its download is the whole output.`;

// A file's stage in the worker and how far it is: "waiting" (for the
// files before it), "reading 40%", "converting 100%, 12 MB written",
// "drawing".
function progressText(f) {
  if (!f.stage) return "waiting";
  if (f.stage === Stage.drawing) return "drawing";
  const mb = f.written > 0 ? `, ${Math.floor(f.written / 2 ** 20)} MB written` : "";
  return `${f.stage} ${f.pct}%${mb}`;
}

// on: select(f), remove(f), reconvert(f, options), called from the items.
export function fileList(ul, on) {
  const records = new Map(); // id -> record
  let nextId = 1;
  let selected = null;
  let features = { intAuto: false, thermo: false };

  function render(f) {
    const li = f.li;
    const open = li.querySelector("details.options")?.open;
    li.replaceChildren();
    li.classList.toggle("selected", f === selected);
    li.dataset.state = f.state;
    const head = el("div", { class: "head" });
    const name = el("button", { class: "name", type: "button", title: f.path || f.name }, f.label);
    name.addEventListener("click", () => on.select(f));
    head.append(name);
    if (f.state === FileState.reading)
      head.append(el("span", { class: "state" }, f.pct >= 0 ? `reading ${f.pct}%` : "reading"));
    if (f.state === FileState.converting)
      head.append(el("span", { class: "state", "data-stage": f.stage || "" }, progressText(f)));
    if (f.state === FileState.written) {
      const download = `Download ${f.downloadName}`;
      head.append(el("a", { class: "download", download: f.downloadName, href: f.url }, download));
      const { modes, atoms } = f.view || {};
      const shown = f.unshown ? "not shown" : `${modes.length} modes, ${atoms.length} atoms`;
      head.append(el("span", { class: f.unshown ? "state bad" : "state" }, shown));
    }
    if (f.state === FileState.failed)
      head.append(el("span", { class: "state bad" }, "not converted"));
    const remove = el(
      "button",
      { class: "remove", type: "button", title: "Remove from the list" },
      "\u00d7",
    );
    remove.addEventListener("click", () => on.remove(f));
    head.append(remove);
    li.append(head);
    // The options of this file's download, and the form to change them.
    const details = el("details", { class: "options" });
    details.open = !!open;
    const sum = el(
      "summary",
      { class: "options-summary", title: f.args ? `quorel ${f.args.join(" ")}` : "" },
      summary(f.options, features),
    );
    const form = optionsForm(f.options, features, (opts) => on.reconvert(f, opts));
    details.append(sum, form.element);
    li.append(details);
    if (f.state === FileState.failed) li.append(el("pre", { class: "report" }, f.stderr));
    if (f.state === FileState.written && f.unshown)
      li.append(el("p", { class: "unshown" }, unshownText(f.unshown)));
    if (f.state === FileState.written && f.stderr) {
      li.append(el("pre", { class: "warning" }, f.stderr));
      if (f.stderr.includes(UNIT_HINT) && f.options.intUnit !== "km/mol") {
        const b = el("button", { class: "km", type: "button" }, "convert with [INT] in km/mol");
        b.addEventListener("click", () => on.reconvert(f, { ...f.options, intUnit: "km/mol" }));
        li.append(b);
      }
    }
  }

  // The names on the rows and of the downloads, after a file came or went:
  // rows whose name changed are drawn again.
  function rename() {
    const all = [...records.values()];
    const labels = rowLabels(all);
    const written = all.filter((f) => f.state === FileState.written);
    const names = new Map(downloadNames(written).map((n, i) => [written[i], n]));
    all.forEach((f, i) => {
      const download = names.get(f) || null;
      if (f.label !== labels[i] || f.downloadName !== download) {
        Object.assign(f, { label: labels[i], downloadName: download });
        if (f.state) render(f);
      }
    });
  }

  return {
    setFeatures(f) {
      features = f;
      for (const r of records.values()) render(r);
    },
    // A new file, in the list at its end, until the program is loaded; its
    // conversion is asked for with converting().
    add(name, path, size, options) {
      const f = {
        id: nextId++,
        name,
        path,
        size,
        options,
        downloadName: null,
        li: el("li", { class: "file" }),
      };
      records.set(f.id, f);
      ul.append(f.li);
      f.state = FileState.reading;
      f.pct = -1;
      rename();
      render(f);
      return f;
    },
    // The file itself (the browser's File), which the worker reads.
    read(f, file) {
      f.file = file;
    },
    get: (id) => records.get(id),
    records: () => [...records.values()],
    // The file is being converted again, with these options.
    converting(f, options) {
      Object.assign(f, { options, state: FileState.converting, stage: null, pct: 0, written: 0 });
      render(f);
    },
    // The worker's stage for the file and how far it has come: only the
    // state's text changes.
    progress(f, { stage, pct, written }) {
      Object.assign(f, { stage, pct, written });
      const state = f.li.querySelector(".head .state");
      if (state && f.state === FileState.converting) {
        state.textContent = progressText(f);
        state.dataset.stage = stage;
      } else render(f);
    },
    // The worker's answer: the output (its download), the report or the
    // warnings, what the page shows and the run's figures.
    done(f, m) {
      if (f.url) URL.revokeObjectURL(f.url);
      f.blob = m.output || null;
      f.url = f.blob ? URL.createObjectURL(f.blob) : null;
      Object.assign(f, {
        state: m.status === 0 && m.output ? FileState.written : FileState.failed,
        stderr: m.stderr,
        outName: m.outName,
        args: m.args,
        view: m.view,
        unshown: m.view ? null : m.viewError || "its output could not be read",
        convertMs: m.convertMs,
        memoryBytes: m.memoryBytes,
      });
      render(f);
      rename();
    },
    // A written file that the page could not draw, and why.
    cannotShow(f, why) {
      f.unshown = why;
      render(f);
    },
    // The one file marked as selected, or none.
    select(f) {
      const before = selected;
      selected = f;
      if (before && before !== f && records.has(before.id)) render(before);
      if (f) render(f);
    },
    remove(f) {
      records.delete(f.id);
      if (f.url) URL.revokeObjectURL(f.url);
      f.li.remove();
      if (selected === f) selected = null;
      rename();
    },
  };
}
