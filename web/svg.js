// Drawings as plain trees of {name, attrs, children}, text children as
// strings, so that one drawing gives both the page's SVG elements and the
// text of a saved .svg file, and can be looked at in a test without a
// browser.

export const SVGNS = "http://www.w3.org/2000/svg";

const isNode = (c) => typeof c === "object" && c !== null && !Array.isArray(c);

// An element; children may be nested in arrays, and null, undefined or
// false children are left out.
export function h(name, attrs, ...children) {
  const flat = [];
  (function add(list) {
    for (const c of list) {
      if (Array.isArray(c)) add(c);
      else if (c !== null && c !== undefined && c !== false) flat.push(isNode(c) ? c : String(c));
    }
  })(children);
  return { name, attrs: attrs || {}, children: flat };
}

const escapeText = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const escapeAttr = (s) => escapeText(String(s)).replace(/"/g, "&quot;");

// The tree as the text of an SVG file, each element on its own line.
export function svgText(tree) {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>\n'];
  (function write(t, depth) {
    const pad = "  ".repeat(depth);
    const ns = depth === 0 ? ` xmlns="${SVGNS}"` : "";
    const a = Object.entries(t.attrs)
      .map(([k, v]) => ` ${k}="${escapeAttr(v)}"`)
      .join("");
    if (!t.children.length) {
      out.push(`${pad}<${t.name}${ns}${a}/>\n`);
    } else if (t.children.every((c) => typeof c === "string")) {
      out.push(`${pad}<${t.name}${ns}${a}>${escapeText(t.children.join(""))}</${t.name}>\n`);
    } else {
      out.push(`${pad}<${t.name}${ns}${a}>\n`);
      for (const c of t.children)
        typeof c === "string" ? out.push(pad + "  " + escapeText(c) + "\n") : write(c, depth + 1);
      out.push(`${pad}</${t.name}>\n`);
    }
  })(tree, 0);
  return out.join("");
}

// The tree as SVG elements of `doc`.
export function svgDom(t, doc = document) {
  if (typeof t === "string") return doc.createTextNode(t);
  const e = doc.createElementNS(SVGNS, t.name);
  for (const [k, v] of Object.entries(t.attrs)) e.setAttribute(k, String(v));
  for (const c of t.children) e.appendChild(svgDom(c, doc));
  return e;
}

// Every element of the tree that passes `test`, in document order.
export function findAll(tree, test) {
  const found = [];
  (function walk(t) {
    if (typeof t === "string") return;
    if (test(t)) found.push(t);
    t.children.forEach(walk);
  })(tree);
  return found;
}

// The text of an element: its string children, joined.
export const textOf = (t) => t.children.filter((c) => typeof c === "string").join("");
