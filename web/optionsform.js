// The options of a conversion as a small form: the same form sets the
// options of files dropped next (at the top of the page) and, in each
// row, the options of that file. A field that is not a value of its
// option says so beside it, and nothing is converted until it is one.
import { OPTIONS, checkValue, offered } from "./options.js";

function el(tag, attrs, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// opts: the options shown; onChange(newOptions) after a change that
// checks out. ids: give the fields ids (the form at the top).
export function optionsForm(opts, features, onChange, ids = false) {
  const form = el("div", { class: "options-form" });
  const current = { ...opts };
  const fields = new Map();
  const has = new Set(offered(features).map((o) => o.key));
  for (const o of OPTIONS) {
    const v = offered(features).find((x) => x.key === o.key) || o;
    const label = el("label", { class: `option option-${o.key}` });
    let input;
    if (o.kind === "flag") {
      input = el("input", { type: "checkbox" });
      input.checked = !!current[o.key];
      label.append(input, ` ${o.label} (${o.flag})`);
    } else if (o.kind === "choice") {
      input = el("select", {});
      for (const value of v.values) input.append(el("option", { value }, value));
      input.value = current[o.key];
      label.append(`${o.label} `, input);
    } else {
      input = el("input", {
        type: "text",
        inputmode: o.kind === "integer" ? "numeric" : "decimal",
        size: 7,
      });
      input.value = String(current[o.key]);
      label.append(`${o.label} `, input);
    }
    input.dataset.key = o.key;
    if (ids) input.id = o.key === "intUnit" ? "int-unit" : o.key;
    const error = el("span", { class: "field-error", role: "alert" });
    label.append(error);
    if (!has.has(o.key)) {
      // Kept in view, but not offered: this build of the program lacks it.
      input.disabled = true;
      label.classList.add("unavailable");
      label.title = `this build of the program has no ${o.flag}`;
    }
    fields.set(o.key, { input, error, label });
    form.append(label);
  }

  // Fields that only count with another option on are disabled without it.
  function enable() {
    for (const o of OPTIONS) {
      const f = fields.get(o.key);
      const usable = has.has(o.key) && (!o.needs || current[o.needs]);
      f.input.disabled = !usable;
      f.label.classList.toggle("inactive", !usable);
    }
  }
  enable();

  form.addEventListener("change", (e) => {
    const key = e.target.dataset.key;
    if (!key) return;
    const f = fields.get(key);
    const r = checkValue(
      key,
      f.input.type === "checkbox" ? String(f.input.checked) : f.input.value,
    );
    f.error.textContent = r.error || "";
    f.input.setAttribute("aria-invalid", r.error ? "true" : "false");
    if (r.error) return;
    current[key] = r.value;
    enable();
    if ([...fields.values()].some((x) => x.error.textContent)) return;
    onChange({ ...current });
  });
  return { element: form, options: () => ({ ...current }) };
}
