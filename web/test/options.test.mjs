// A file's options as the program's command line (web/options.js): each
// option's form, the ones left out at their defaults or where the layout
// does not use them, the fields' checks, and what the program's --help
// says it has.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { argsFor, checkValue, defaults, featuresFromHelp, offered, summary } from "../options.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const all = { intAuto: true, thermo: true, symmetry: true, energy: true };
const old = { intAuto: false, thermo: false, symmetry: false, energy: false };

test("the command line of each set of options", () => {
  for (const [what, change, features, args] of [
    ["the defaults", {}, all, []],
    [
      "a symmetry number with --thermo",
      { thermo: true, symmetryNumber: 2 },
      all,
      ["--thermo", "--symmetry-number=2"],
    ],
    ["a symmetry number without --thermo: not used", { symmetryNumber: 2 }, all, []],
    ["an electronic energy", { energy: -188.5 }, all, ["--energy=-188.5"]],
    ["an electronic energy where the program has none", { energy: -188.5 }, old, []],
    ["the defaults of an older program", {}, old, []],
    ["the layout for common readers", { compat: true }, all, ["--compat"]],
    ["[INT] in km/mol", { intUnit: "km/mol" }, all, ["--int-unit=km/mol"]],
    ["[INT] in au where auto is the default", { intUnit: "au" }, all, ["--int-unit=au"]],
    ["[INT] in au where au is the default", { intUnit: "au" }, old, []],
    ["hpmodes", { hpmodes: true }, all, ["--hpmodes"]],
    [
      "charge and multiplicity with --compat",
      { compat: true, charge: -1, multiplicity: 2 },
      all,
      ["--compat", "--charge=-1", "--multiplicity=2"],
    ],
    ["charge without --compat: not used", { charge: 1 }, all, []],
    ["thermochemistry at its defaults", { thermo: true }, all, ["--thermo"]],
    [
      "thermochemistry at 350 K and 2.5 atm",
      { thermo: true, temperature: 350, pressure: 2.5 },
      all,
      ["--thermo", "--temperature=350", "--pressure=2.5"],
    ],
    ["a temperature without --thermo: not used", { temperature: 350 }, all, []],
    ["thermochemistry where the program has none", { thermo: true, temperature: 350 }, old, []],
  ])
    assert.deepEqual(argsFor({ ...defaults(features), ...change }, features), args, what);
});

test("fields that are not values of their option are named", () => {
  for (const [key, text, result] of [
    ["charge", " -2 ", { value: -2 }],
    ["charge", "1.5", { error: 'Charge: "1.5" is not a whole number' }],
    ["multiplicity", "0", { error: "Multiplicity: 0 is not from 1 to 999" }],
    ["temperature", "298.15", { value: 298.15 }],
    ["temperature", "1e3", { value: 1000 }],
    ["temperature", "warm", { error: 'Temperature (K): "warm" is not a number' }],
    ["temperature", "", { error: 'Temperature (K): "" is not a number' }],
    ["temperature", "0", { error: "Temperature (K): 0 must be above 0" }],
    ["pressure", "-1", { error: "Pressure (atm): -1 must be above 0" }],
    ["energy", "-188.61", { value: -188.61 }],
    ["energy", "", { value: "" }],
    ["energy", "low", { error: 'Electronic energy (hartree): "low" is not a number' }],
    ["symmetryNumber", "", { value: "" }],
    ["symmetryNumber", "0", { error: "Symmetry number: 0 is not from 1 to 999" }],
    ["intUnit", "km/mol", { value: "km/mol" }],
    ["intUnit", "kcal", { error: '[INT] unit: "kcal" is not one of auto, au, km/mol' }],
  ])
    assert.deepEqual(checkValue(key, text), result, `${key} ${text}`);
});

test("the program's help says which options it has", () => {
  const help = spawnSync(path.join(root, "build/quorel"), ["--help"]);
  if (help.status === 0) {
    // This build's own help: every option the page offers is in it.
    const f = featuresFromHelp(help.stdout.toString());
    for (const o of offered(f)) assert.match(help.stdout.toString(), new RegExp(o.flag), o.key);
  }
  assert.deepEqual(
    featuresFromHelp("  --int-unit=UNIT    the unit of the [INT] values: au (the default;"),
    old,
  );
  assert.deepEqual(
    featuresFromHelp(
      "  --int-unit=UNIT    the unit of the [INT] values: auto (the default\n  --thermo  ...\n  --temperature=K\n  --pressure=ATM\n  --symmetry-number=N\n  --energy=HARTREE",
    ),
    all,
  );
  assert.deepEqual(
    offered(old).map((o) => o.key),
    ["compat", "intUnit", "hpmodes", "charge", "multiplicity"],
  );
  assert.deepEqual(offered(old)[1].values, ["au", "km/mol"]);
  assert.deepEqual(offered(all)[1].values, ["auto", "au", "km/mol"]);
});

test("a row's account of its options", () => {
  const d = defaults(all);
  assert.equal(summary(d, all), "plain layout, [INT] auto");
  assert.equal(
    summary(
      {
        ...d,
        compat: true,
        intUnit: "km/mol",
        hpmodes: true,
        charge: 1,
        multiplicity: 2,
        thermo: true,
        temperature: 350,
      },
      all,
    ),
    "compat layout, [INT] km/mol, hpmodes, charge 1, multiplicity 2, thermochemistry at 350 K, 1 atm",
  );
  assert.equal(summary({ ...d, charge: 1 }, all), "plain layout, [INT] auto");
});
