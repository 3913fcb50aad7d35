// The program's options that change the output, each once: its name on
// the page, the values it takes, its check, and its command-line form.
// A file's options are one plain object {compat, intUnit, hpmodes,
// charge, multiplicity, thermo, temperature, pressure}; the switches at
// the top hold the options for files dropped next.
//
// Some options come with newer builds of the program: the page asks the
// program's --help which it has (features), and offers only those.

export const OPTIONS = [
  { key: "compat", kind: "flag", label: "Layout for common readers", flag: "--compat" },
  {
    key: "intUnit",
    kind: "choice",
    label: "[INT] unit",
    values: ["auto", "au", "km/mol"],
    flag: "--int-unit",
  },
  { key: "hpmodes", kind: "flag", label: "Five-mode blocks (freq=hpmodes)", flag: "--hpmodes" },
  {
    key: "charge",
    kind: "integer",
    label: "Charge",
    flag: "--charge",
    min: -999,
    max: 999,
    needs: "compat",
  },
  {
    key: "multiplicity",
    kind: "integer",
    label: "Multiplicity",
    flag: "--multiplicity",
    min: 1,
    max: 999,
    needs: "compat",
  },
  { key: "thermo", kind: "flag", label: "Thermochemistry", flag: "--thermo", feature: "thermo" },
  {
    key: "temperature",
    kind: "number",
    label: "Temperature (K)",
    flag: "--temperature",
    min: 0,
    exclusive: true,
    needs: "thermo",
    feature: "thermo",
  },
  {
    key: "pressure",
    kind: "number",
    label: "Pressure (atm)",
    flag: "--pressure",
    min: 0,
    exclusive: true,
    needs: "thermo",
    feature: "thermo",
  },
  // Left empty, the program takes the point group's symmetry number and
  // no electronic energy.
  {
    key: "symmetryNumber",
    kind: "integer",
    label: "Symmetry number",
    flag: "--symmetry-number",
    min: 1,
    max: 999,
    needs: "thermo",
    feature: "symmetry",
    optional: true,
  },
  {
    key: "energy",
    kind: "number",
    label: "Electronic energy (hartree)",
    flag: "--energy",
    feature: "energy",
    optional: true,
  },
];

// What the program in this page has, from its --help text.
export function featuresFromHelp(help) {
  return {
    intAuto: /--int-unit=UNIT[^]*\bauto\b/.test(help),
    thermo: /--thermo\b/.test(help) && /--temperature\b/.test(help) && /--pressure\b/.test(help),
    symmetry: /--symmetry-number\b/.test(help),
    energy: /--energy\b/.test(help),
  };
}

export function defaults(features) {
  return {
    compat: false,
    intUnit: features.intAuto ? "auto" : "au",
    hpmodes: false,
    charge: 0,
    multiplicity: 1,
    thermo: false,
    temperature: 298.15,
    pressure: 1,
    symmetryNumber: "",
    energy: "",
  };
}

// The options this program offers (an option of a feature it lacks is
// left out; the [INT] unit's auto with it).
export function offered(features) {
  return OPTIONS.filter((o) => !o.feature || features[o.feature]).map((o) =>
    o.key === "intUnit" && !features.intAuto ? { ...o, values: ["au", "km/mol"] } : o,
  );
}

// A field's text checked as its option's value: {value} or {error}.
export function checkValue(key, text) {
  const o = OPTIONS.find((x) => x.key === key);
  const t = String(text).trim();
  if (o.optional && t === "") return { value: "" };
  if (o.kind === "integer") {
    if (!/^[+-]?\d+$/.test(t)) return { error: `${o.label}: "${t}" is not a whole number` };
    const v = Number(t);
    if (v < o.min || v > o.max)
      return { error: `${o.label}: ${v} is not from ${o.min} to ${o.max}` };
    return { value: v };
  }
  if (o.kind === "number") {
    if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t))
      return { error: `${o.label}: "${t}" is not a number` };
    const v = Number(t);
    if (!Number.isFinite(v) || (o.min !== undefined && (o.exclusive ? v <= o.min : v < o.min)))
      return { error: `${o.label}: ${t} must be above ${o.min}` };
    return { value: v };
  }
  if (o.kind === "choice")
    return o.values.includes(t)
      ? { value: t }
      : { error: `${o.label}: "${t}" is not one of ${o.values.join(", ")}` };
  return { value: t === "true" };
}

const active = (o, opts) => !o.needs || opts[o.needs];

// The command line for a file's options, before "--" and the name. An
// option at its default, or one that its layout does not use, is left
// out: the line is the one a user would type for the same output.
export function argsFor(opts, features) {
  const d = defaults(features);
  const args = [];
  for (const o of offered(features)) {
    if (!active(o, opts)) continue;
    const v = opts[o.key];
    if (o.kind === "flag") {
      if (v) args.push(o.flag);
    } else if (o.key === "intUnit" ? v !== (features.intAuto ? "auto" : "au") : v !== d[o.key])
      args.push(`${o.flag}=${v}`);
  }
  return args;
}

// A short account of a file's options for its row ("plain layout, [INT]
// auto"); only what is used.
export function summary(opts, features) {
  const parts = [opts.compat ? "compat layout" : "plain layout", `[INT] ${opts.intUnit}`];
  if (opts.hpmodes) parts.push("hpmodes");
  if (opts.compat && (opts.charge !== 0 || opts.multiplicity !== 1))
    parts.push(`charge ${opts.charge}, multiplicity ${opts.multiplicity}`);
  if (features.thermo && opts.thermo) {
    parts.push(`thermochemistry at ${opts.temperature} K, ${opts.pressure} atm`);
    if (features.symmetry && opts.symmetryNumber !== "")
      parts.push(`symmetry number ${opts.symmetryNumber}`);
  }
  if (features.energy && opts.energy !== "") parts.push(`energy ${opts.energy} hartree`);
  return parts.join(", ");
}

export const sameOptions = (a, b) => OPTIONS.every((o) => a[o.key] === b[o.key]);
