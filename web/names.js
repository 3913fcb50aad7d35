// Files of the same name told apart: on its row, each file of a name that
// several dropped files share gets the shortest end of its folder path
// that no other of them has (when the browser gave the folders), or else
// a number; downloads of the same output name get distinct names the
// same way. The first file of a name keeps its name unchanged only while
// it is alone.

// items: [{key, folders}] (folders: the folder path's parts, outermost
// first, [] when the browser gave none). For each, {part} (the folder
// parts that tell it apart, joined by "/"), {number} (its place among
// those of its key that folders do not tell apart, from 1), or {} when
// its key is its own.
export function distinguish(items) {
  const out = items.map(() => ({}));
  const groups = new Map();
  items.forEach((it, i) => (groups.get(it.key) || groups.set(it.key, []).get(it.key)).push(i));
  for (const members of groups.values()) {
    if (members.length < 2) continue;
    const suffix = (i, k) => items[i].folders.slice(-k).join("/");
    const numbered = [];
    for (const i of members) {
      const f = items[i].folders;
      let found = null;
      for (let k = 1; k <= f.length && found === null; ++k) {
        const mine = suffix(i, k);
        // Told apart when no other member's folders end the same way (a
        // member with fewer folders ends the same way only if all of its
        // folders match).
        if (members.every((j) => j === i || suffix(j, k) !== mine)) found = mine;
      }
      if (found !== null) out[i] = { part: found };
      else numbered.push(i);
    }
    numbered.forEach((i, n) => (out[i] = { number: n + 1 }));
  }
  return out;
}

// The folder parts of a path the browser gave ("run1/sub/x.mol" from a
// chosen folder, "/run1/sub/x.mol" from a dropped one).
export const foldersOf = (path) => (path || "").split("/").filter(Boolean).slice(0, -1);

// The name shown on each file's row: [{name, path}] -> [label].
export function rowLabels(files) {
  return distinguish(files.map((f) => ({ key: f.name, folders: foldersOf(f.path) }))).map((d, i) =>
    d.part
      ? `${d.part}/${files[i].name}`
      : d.number
        ? `${files[i].name} (${d.number})`
        : files[i].name,
  );
}

// A number put into an output name before its "_fake.out" (or its
// extension): "x_fake.out" -> "x (2)_fake.out".
function numbered(name, n) {
  const m = /(_fake\.out|\.[^.]*)$/.exec(name);
  return m ? `${name.slice(0, m.index)} (${n})${m[1]}` : `${name} (${n})`;
}

// The download name of each output: [{outName, path}] -> [name], all
// distinct. A folder part goes in front: "run1_x_fake.out".
export function downloadNames(files) {
  const d = distinguish(files.map((f) => ({ key: f.outName, folders: foldersOf(f.path) })));
  const names = d.map((x, i) =>
    x.part
      ? `${x.part.replace(/\//g, "_")}_${files[i].outName}`
      : x.number
        ? numbered(files[i].outName, x.number)
        : files[i].outName,
  );
  // A name made here may be another file's own: the later one moves on.
  const taken = new Set();
  return names.map((n, i) => {
    let name = n;
    for (let k = 2; taken.has(name); ++k) name = numbered(files[i].outName, k);
    taken.add(name);
    return name;
  });
}
