// The list of dropped files: for each, its state, its download under the
// output's name, the program's report when it failed and its warnings when
// it succeeded, with a one-click conversion in km/mol where the warning
// suggests it.

const UNIT_HINT = "--int-unit=km/mol";

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

export function fileList(ul, on) {
  function render(f) {
    const li = f.li || (f.li = el("li", { class: "file" }));
    li.replaceChildren();
    li.classList.toggle("selected", f.selected === true);
    li.dataset.state = f.state;
    const head = el("div", { class: "head" });
    const name = el("button", { class: "name", type: "button" }, f.name);
    name.addEventListener("click", () => on.select(f));
    head.append(name);
    if (f.state === "converting")
      head.append(el("span", { class: "state" }, f.pct >= 0 ? `converting ${f.pct}%` : "converting"));
    if (f.state === "written") {
      const a = el("a", { class: "download", download: f.outName, href: f.url }, `Download ${f.outName}`);
      head.append(a);
      head.append(el("span", { class: "state" }, `${f.view.modes.length} modes, ${f.view.atoms.length} atoms`));
    }
    if (f.state === "failed") head.append(el("span", { class: "state bad" }, "not converted"));
    const remove = el("button", { class: "remove", type: "button", title: "Remove from the list" }, "\u00d7");
    remove.addEventListener("click", () => on.remove(f));
    head.append(remove);
    li.append(head);
    if (f.state === "failed") li.append(el("pre", { class: "report" }, f.stderr));
    if (f.state === "written" && f.stderr) {
      li.append(el("pre", { class: "warning" }, f.stderr));
      if (f.stderr.includes(UNIT_HINT) && !f.kmmol) {
        const b = el("button", { class: "km", type: "button" }, "convert with [INT] in km/mol");
        b.addEventListener("click", () => on.reconvert(f, { kmmol: true }));
        li.append(b);
      }
    }
    if (!li.parentNode) ul.append(li);
  }
  return { render, drop: (f) => f.li && f.li.remove() };
}
