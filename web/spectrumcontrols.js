// The controls under the spectrum: its settings (each field checked, the
// drawing redrawn), the experimental spectrum chosen or dropped on it, and
// its exports, named after the selected file's download.
import { Shape } from "./ir.js";
import { readExperimental, SpectrumError } from "./experimental.js";
import { download } from "./download.js";

const $ = (id) => document.getElementById(id);
const say = (id, text) => ($(id).textContent = text);

// spectrum: the view; stem(): the start of the exports' names; origin():
// what the JCAMP-DX file says it was made from.
export function spectrumControls(spectrum, stem, origin) {
  $("save-svg").addEventListener("click", () =>
    download(`${stem()}_ir.svg`, spectrum.svgText(), "image/svg+xml"),
  );
  $("save-png").addEventListener("click", async () => {
    try {
      download(`${stem()}_ir.png`, await spectrum.pngBlob(), "image/png");
    } catch (err) {
      say("spectrum-error", String(err.message || err));
    }
  });
  $("save-csv").addEventListener("click", () =>
    download(`${stem()}_ir.csv`, spectrum.csvText(), "text/csv"),
  );
  $("save-jcamp").addEventListener("click", () =>
    download(`${stem()}_ir.jdx`, spectrum.jcampText(origin()), "chemical/x-jcamp-dx"),
  );

  function settings() {
    const num = (id) => Number($(id).value.trim());
    const errors = [];
    const fwhm = num("fwhm");
    if (!(fwhm > 0 && fwhm <= 1000))
      errors.push("the width must be a number above 0 (cm\u207b\u00b9)");
    const factor = num("factor");
    if (!(factor > 0 && factor < 10)) errors.push("the scaling factor must be a number above 0");
    let range = null;
    if ($("range-lo").value.trim() || $("range-hi").value.trim()) {
      const [lo, hi] = [num("range-lo"), num("range-hi")];
      if (!(lo >= 0 && hi > lo))
        errors.push("the range needs two wavenumbers, the first below the second");
      else range = { lo, hi };
    }
    say("spectrum-error", errors.join("; "));
    if (errors.length) return;
    spectrum.set({
      shape: $("shape").value === "gaussian" ? Shape.gaussian : Shape.lorentzian,
      fwhm,
      factor,
      range,
      reversed: $("reversed").checked,
    });
  }
  for (const id of ["shape", "fwhm", "factor", "range-lo", "range-hi", "reversed"])
    $(id).addEventListener("change", settings);

  async function experimental(file) {
    try {
      const text = new TextDecoder("latin1").decode(await file.arrayBuffer());
      const e = readExperimental(file.name, text);
      spectrum.setExperimental(e);
      say("experimental-state", `${e.name}${e.note ? ` (${e.note})` : ""}`);
      say("spectrum-error", "");
      $("experimental-remove").hidden = false;
    } catch (err) {
      if (!(err instanceof SpectrumError)) throw err;
      say("spectrum-error", err.message);
    }
  }
  $("experimental").addEventListener("change", (e) => {
    if (e.target.files[0]) experimental(e.target.files[0]);
    e.target.value = "";
  });
  $("experimental-remove").addEventListener("click", () => {
    spectrum.setExperimental(null);
    say("experimental-state", "");
    $("experimental-remove").hidden = true;
  });
  $("spectrum").addEventListener("dragover", (e) => e.preventDefault());
  $("spectrum").addEventListener("drop", (e) => {
    e.preventDefault();
    e.stopPropagation(); // not a Molden file for the list
    $("drop").classList.remove("over");
    if (e.dataTransfer.files[0]) experimental(e.dataTransfer.files[0]);
  });
}
