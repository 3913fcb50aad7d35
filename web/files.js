// The list of dropped files. Each file is a record (its name, bytes and
// options; its state; the program's output, report or warnings, and what
// the page shows of it) that carries its own item of the list. The records
// are made and changed here alone, through the list's calls; the rest of
// the page reads them. An item shows the file's state, its download under
// the output's name, the program's report when it failed and its warnings
// when it succeeded, with a one-click conversion in km/mol where the
// warning suggests it.
import { FileState } from "./messages.js";

const UNIT_HINT = "--int-unit=km/mol";

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// on: select(f), remove(f), reconvert(f, options), called from the items.
export function fileList(ul, on) {
  const records = new Map(); // id -> record
  let nextId = 1;
  let selected = null;

  function render(f) {
    const li = f.li;
    li.replaceChildren();
    li.classList.toggle("selected", f === selected);
    li.dataset.state = f.state;
    const head = el("div", { class: "head" });
    const name = el("button", { class: "name", type: "button" }, f.name);
    name.addEventListener("click", () => on.select(f));
    head.append(name);
    if (f.state === FileState.converting)
      head.append(
        el("span", { class: "state" }, f.pct >= 0 ? `converting ${f.pct}%` : "converting"),
      );
    if (f.state === FileState.written) {
      const a = el(
        "a",
        { class: "download", download: f.outName, href: f.url },
        `Download ${f.outName}`,
      );
      head.append(a);
      head.append(
        el(
          "span",
          { class: "state" },
          `${f.view.modes.length} modes, ${f.view.atoms.length} atoms`,
        ),
      );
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
    if (f.state === FileState.failed) li.append(el("pre", { class: "report" }, f.stderr));
    if (f.state === FileState.written && f.stderr) {
      li.append(el("pre", { class: "warning" }, f.stderr));
      if (f.stderr.includes(UNIT_HINT) && !f.kmmol) {
        const b = el("button", { class: "km", type: "button" }, "convert with [INT] in km/mol");
        b.addEventListener("click", () => on.reconvert(f, { kmmol: true }));
        li.append(b);
      }
    }
  }

  return {
    // A new file, in the list at its end; its conversion is asked for with
    // converting().
    add(name, bytes, options) {
      const f = { id: nextId++, name, bytes, ...options, li: el("li", { class: "file" }) };
      records.set(f.id, f);
      ul.append(f.li);
      return f;
    },
    get: (id) => records.get(id),
    records: () => [...records.values()],
    // The file is being converted again, with these options changed.
    converting(f, options) {
      Object.assign(f, options, { state: FileState.converting, pct: -1 });
      render(f);
    },
    progress(f, pct) {
      f.pct = pct;
      render(f);
    },
    // The worker's answer: the output (its download), the report or the
    // warnings, what the page shows and the run's figures.
    done(f, m) {
      if (f.url) URL.revokeObjectURL(f.url);
      f.url = m.outBytes
        ? URL.createObjectURL(new Blob([m.outBytes], { type: "text/plain" }))
        : null;
      Object.assign(f, {
        state: m.status === 0 && m.outBytes ? FileState.written : FileState.failed,
        stderr: m.stderr,
        outName: m.outName,
        view: m.view,
        convertMs: m.convertMs,
        memoryBytes: m.memoryBytes,
      });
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
    },
  };
}
