// The page of ftsdegrade serve: every number comes from the tool's API,
// which runs the command line's own code on the chosen files.
"use strict";

const APODIZATIONS = ["boxcar", "triangle", "hamming", "blackman-harris",
  "norton-beer-weak", "norton-beer-medium", "norton-beer-strong"];

const $ = (id) => document.getElementById(id);
const chosen = { reference: null, measured: null };
const chosenReferences = [];  // the quantification's references, in order
const chosenLibrary = [];     // the references the identification searches, in order
let lastMatch = null;     // the JSON of the last match
let matchSeries = null;   // [x, measured, matched, residual] of the last match
let handTimer = 0;
let handRequest = 0;

// ---------------------------------------------------------------- the API

async function call(verb, fields) {
  const form = new FormData();
  for (const [name, value] of Object.entries(fields)) {
    if (value === null || value === undefined || value === "") continue;
    for (const v of Array.isArray(value) ? value : [value]) {
      if (v instanceof File) form.append(name, v, v.name);
      else form.append(name, String(v));
    }
  }
  const response = await fetch("/api/" + verb, { method: "POST", body: form });
  if (!response.ok) {
    let text = "The request failed (HTTP " + response.status + ").";
    try { text = (await response.json()).error || text; } catch (e) { /* not JSON */ }
    throw new Error(text);
  }
  return response;
}

function parseCsv(text) {
  const lines = text.trim().split("\n").slice(1);
  const columns = lines.length ? lines[0].split(",").length : 0;
  const out = Array.from({ length: columns }, () => new Float64Array(lines.length));
  lines.forEach((line, i) => line.split(",").forEach((v, k) => { out[k][i] = Number(v); }));
  return out;
}

function showMessage(text) {
  const m = $("message");
  m.textContent = text || "";
  m.hidden = !text;
}

// ---------------------------------------------------------------- the files

const INFO_ROWS = [["format", "Format"], ["layout", "Layout"], ["title", "Title"], ["points", "Points"],
  ["first", "First"], ["last", "Last"], ["spacing", "Spacing"], ["x_unit", "x unit"], ["y_unit", "y unit"]];

async function choose(which, file) {
  chosen[which] = file;
  if (which === "measured") $("identify-measured-name").textContent = file.name;
  const box = $(which + "-info");
  box.textContent = "";
  const add = (term, value, cls) => {
    const dt = document.createElement("dt");
    dt.textContent = term;
    const dd = document.createElement("dd");
    dd.textContent = value;
    if (cls) dd.className = cls;
    box.append(dt, dd);
  };
  add("File", file.name);
  try {
    const info = await (await call("info", { [which]: file })).json();
    for (const [key, label] of INFO_ROWS) {
      const v = info[key];
      if (v !== undefined) add(label, typeof v === "number" ? String(Number(v.toPrecision(10))) : String(v));
    }
    (info.blocks || []).forEach((b) => add("Block", b));
    if (info.readable) add("Read", "yes");
    else add("Read", "refused: " + info.refused, "refused");
  } catch (e) {
    add("Read", e.message, "refused");
  }
}

function wireDrop(which) {
  const input = $(which);
  const zone = $(which + "-drop");
  input.addEventListener("change", () => { if (input.files.length) choose(which, input.files[0]); });
  zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (e) => {
    e.preventDefault();
    zone.classList.remove("over");
    if (e.dataTransfer.files.length) choose(which, e.dataTransfer.files[0]);
  });
}

// ---------------------------------------------------------------- the plots

// Plots that share one wavenumber axis, by group: zooming one zooms all.
const groups = { match: [], quantify: [], hand: [], identify: [] };
let syncing = false;

function xRangeAll(group, min, max) {
  if (syncing) return;
  syncing = true;
  for (const p of groups[group]) if (p.scales.x.min !== min || p.scales.x.max !== max) p.setScale("x", { min, max });
  syncing = false;
}

// Wheel zoom around the pointer and Shift-drag pan, on the x axis.
function zoomAndPan(u, group) {
  const over = u.over;
  over.addEventListener("wheel", (e) => {
    e.preventDefault();
    const { min, max } = u.scales.x;
    const at = u.posToVal(e.offsetX, "x");
    const f = e.deltaY < 0 ? 0.8 : 1.25;
    xRangeAll(group, at - (at - min) * f, at + (max - at) * f);
  }, { passive: false });
  over.addEventListener("mousedown", (e) => {
    if (!e.shiftKey) return;
    e.preventDefault();
    e.stopPropagation();
    const x0 = e.clientX;
    const { min, max } = u.scales.x;
    const perPixel = (max - min) / u.bbox.width * devicePixelRatio;
    const move = (m) => {
      const d = (m.clientX - x0) * perPixel;  // wavenumber falls to the right
      xRangeAll(group, min + d, max + d);
    };
    const up = () => { removeEventListener("mousemove", move); removeEventListener("mouseup", up); };
    addEventListener("mousemove", move);
    addEventListener("mouseup", up);
  }, true);
  over.addEventListener("dblclick", () => {
    const x = u.data[0];
    if (x.length) xRangeAll(group, x[0], x[x.length - 1]);
  });
}

function makePlot(target, title, x, series, height, sync) {
  const width = Math.max(320, target.clientWidth || 900);
  const opts = {
    title, width, height,
    scales: { x: { time: false, dir: -1 } },
    axes: [{ label: "wavenumber / cm-1" }, { label: "absorbance", size: 70 }],
    series: [{ label: "cm-1", value: (u, v) => v == null ? "" : v.toFixed(3) }].concat(series.map((s) => ({
      label: s.label, stroke: s.color, width: 1.2,
      value: (u, v) => v == null ? "" : v.toPrecision(5) }))),
    cursor: { sync: { key: sync }, drag: { x: true, y: false } },
    hooks: { setScale: [(u, key) => { if (key === "x") xRangeAll(sync, u.scales.x.min, u.scales.x.max); }] },
  };
  const u = new uPlot(opts, [x].concat(series.map((s) => s.y)), target);
  groups[sync].push(u);
  zoomAndPan(u, sync);
  return u;
}

function clearPlots(group, host) {
  for (const p of groups[group]) p.destroy();
  groups[group].length = 0;
  host.textContent = "";
}

function drawMatch(series) {
  const host = $("match-plots");
  clearPlots("match", host);
  const [x, measured, matched, residual] = series;
  const panel = () => { const d = document.createElement("div"); host.append(d); return d; };
  makePlot(panel(), "Measured", x, [{ label: "measured", color: "#222", y: measured }], 200, "match");
  makePlot(panel(), "Matched reference over the measured", x,
    [{ label: "measured", color: "#999", y: measured }, { label: "matched", color: "#c33", y: matched }], 240, "match");
  makePlot(panel(), "Residual (measured - matched)", x, [{ label: "residual", color: "#36c", y: residual }], 160, "match");
}

// ---------------------------------------------------------------- the table

// "value ± error", the error to two significant digits, as the command line.
function withError(v, e, held) {
  if (held) return String(v) + " (held)";
  if (e === null || !(e > 0)) return Number(v).toPrecision(6) + " ± ?";
  const decimals = Math.min(9, Math.max(0, 1 - Math.floor(Math.log10(e))));
  return v.toFixed(decimals) + " ± " + e.toFixed(decimals);
}

// As C's %.3e: at least two digits in the exponent.
function exponential(v, digits) {
  return v.toExponential(digits).replace(/e([+-])(\d)$/, "e$10$2");
}

// The line shape's parameters beyond the apodization, as the results name
// them and the table heads them; a result carries one only when it was
// searched or held away from 0.
const lineShapeColumns = [["fov", "Field of view", "mrad"], ["phase", "Phase error", "rad"],
  ["modulation_loss", "Modulation loss", ""]];

// "value ± error [bound]" of line-shape parameter `key` of a fit (the
// instrument of a quantification, or one apodization's fit of a match);
// `range` the range searched, held when its ends are equal.
function lineShapeCell(fit, key, range) {
  const held = range[0] === range[1];
  const v = fit[key];
  const e = fit[key + "_error"];
  if (held) return String(v) + " (held)";
  return Number(v.toPrecision(4)) + (e === null || !(e > 0) ? " ± ?" : " ± " + Number(e.toPrecision(2))) +
    (fit[key + "_at_bound"] ? " [bound]" : "");
}

function fillTable(r, held) {
  const body = $("fits").tBodies[0];
  body.textContent = "";
  const best = r.best.apodization;
  const shapes = lineShapeColumns.filter(([key]) => key in r.best);
  const head = $("fits").tHead.rows[0];
  for (const th of Array.from(head.querySelectorAll("th.line-shape"))) th.remove();
  shapes.forEach(([, heading, unit], k) => {
    const th = document.createElement("th");
    th.className = "line-shape";
    th.textContent = heading + (unit ? ", " + unit : "");
    head.insertBefore(th, head.cells[3 + k]);
  });
  for (const w of r.windows) {
    const tr = body.insertRow();
    if (w.apodization === best) tr.className = "best";
    let res = w.resolution_step > 0 ? w.resolution.toFixed(4) + " (step " + Number(w.resolution_step.toPrecision(2)) + ")"
      : withError(w.resolution, w.resolution_error, false);
    if (w.resolution_at_bound) res += " [bound]";
    let shift = withError(w.centre_shift, w.centre_shift_error, held.shift && w.stretch_error === 0);
    if (w.shift_at_bound) shift += " [bound]";
    const cells = [w.apodization, res, shift,
      ...shapes.map(([key]) => w.failure === null ? lineShapeCell(w, key, r[key + "_range"]) : ""),
      withError(w.scale, w.scale_error, held.scale),
      withError(w.baseline, w.baseline_error, held.baseline),
      w.rms === null ? "?" : exponential(w.rms, 3), w.r_squared === null ? "?" : w.r_squared.toFixed(6)];
    for (const c of cells) tr.insertCell().textContent = c;
  }
}

// ---------------------------------------------------------------- the match

function matchFields() {
  return {
    reference: chosen.reference, measured: chosen.measured,
    window: $("opt-window").value.trim(),
    apodization: $("opt-apodization").value === "all" ? "" : $("opt-apodization").value,
    resolution: $("opt-resolution").value.trim(),
    "no-shift": $("opt-shift").checked ? "" : "1",
    "no-scale": $("opt-scale").checked ? "" : "1",
    "no-baseline": $("opt-baseline").checked ? "" : "1",
  };
}

async function runMatch() {
  showMessage("");
  if (!chosen.reference || !chosen.measured) {
    showMessage("Choose a reference and a measured spectrum first.");
    return;
  }
  const button = $("match");
  button.disabled = true;
  $("status").textContent = "Matching…";
  $("verdict").textContent = "";
  $("fits").tBodies[0].textContent = "";
  try {
    const fields = matchFields();
    const [r, csv] = await Promise.all([
      call("match", fields).then((x) => x.json()),
      call("match", Object.assign({ format: "csv" }, fields)).then((x) => x.text())]);
    lastMatch = r;
    matchSeries = parseCsv(csv);
    $("result").hidden = false;
    drawMatch(matchSeries);
    fillTable(r, { shift: fields["no-shift"] === "1", scale: fields["no-scale"] === "1",
      baseline: fields["no-baseline"] === "1" });
    $("verdict").textContent = r.verdict_text.trim();
    $("status").textContent = r.points + " points fitted from " + r.window[0].toFixed(4) + " to " +
      r.window[1].toFixed(4) + " cm-1; " + r.reductions + " reductions.";
    startByHand(r);
  } catch (e) {
    $("status").textContent = "";
    showMessage(e.message);
  } finally {
    button.disabled = false;
  }
}

// Saves an answer that is a file under the name the server gives it.
async function saveAs(response) {
  const blob = await response.blob();
  const disposition = response.headers.get("Content-Disposition") || "";
  const name = (/filename="([^"]+)"/.exec(disposition) || [null, "result"])[1];
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

async function download(format) {
  showMessage("");
  try {
    await saveAs(await call("match", Object.assign({ format }, matchFields())));
  } catch (e) {
    showMessage(e.message);
  }
}

// ---------------------------------------------------------------- by hand

let handPlot = null;
let shapePlot = null;

// The best fit's settings, the shift as the table gives it: at the window's
// centre, where the stretch turns the scale.
function startByHand(r) {
  $("by-hand").hidden = false;
  $("hand-apodization").value = r.best.apodization;
  $("hand-resolution").value = r.best.resolution.toPrecision(6);
  $("hand-shift").value = r.best.centre_shift.toFixed(5);
  $("hand-stretch").value = Number(r.best.stretch.toPrecision(5));
  $("hand-scale").value = Number(r.best.scale.toPrecision(6));
  $("hand-window").value = r.window[0] + ":" + r.window[1];
  redrawByHand();
}

function scheduleByHand() {
  clearTimeout(handTimer);
  handTimer = setTimeout(redrawByHand, 120);
}

async function redrawByHand() {
  if (!chosen.reference || !matchSeries) return;
  const mine = ++handRequest;
  // The page's match fits the absorbance model: the reference scaled, then
  // reduced. The stretch is applied here, on the reduction's wavenumbers.
  const settings = {
    resolution: $("hand-resolution").value, apodization: $("hand-apodization").value,
    shift: $("hand-shift").value, scale: $("hand-scale").value, window: $("hand-window").value.trim(),
    fov: $("hand-fov").value, phase: $("hand-phase").value,
    "modulation-loss": $("hand-modulation-loss").value,
  };
  // The line shape is drawn for a line in the middle of the window: the
  // field of view's box grows with the wavenumber.
  const ends = settings.window.split(":").map(Number);
  const middle = ends.length === 2 && ends.every(Number.isFinite) ? (ends[0] + ends[1]) / 2 : "";
  $("hand-status").textContent = "Reducing…";
  try {
    const [reduced, shape] = await Promise.all([
      call("reduce", Object.assign({ reference: chosen.reference, format: "csv" }, settings))
        .then((x) => x.text()),
      call("line-shape", { resolution: settings.resolution, apodization: settings.apodization,
        fov: settings.fov, phase: settings.phase, "modulation-loss": settings["modulation-loss"],
        at: Number(settings.fov) > 0 ? middle : "" })
        .then((x) => x.text())]);
    if (mine !== handRequest) return;
    drawByHand(parseCsv(reduced), parseCsv(shape), Number(settings.shift), Number($("hand-stretch").value) || 0);
    $("hand-status").textContent = settings.apodization + ", resolution " + settings.resolution +
      " cm-1, shift at the window's centre " + settings.shift + " cm-1, stretch " + ($("hand-stretch").value || 0) +
      ", scale " + settings.scale + " (the reduction of the scaled reference, as the fit models it, plus the fitted baseline).";
  } catch (e) {
    if (mine === handRequest) $("hand-status").textContent = e.message;
  }
}

// The measured spectrum and the model on one axis. The reduction, shifted
// by `shift`, holds at sigma + shift the value of the reference wavenumber
// sigma; measured x stands for sigma = c + (x - c - shift) / (1 + stretch)
// about the window's centre c. There the reduction is read by linear
// interpolation, and the fit's baseline polynomial added.
function drawByHand(reduced, shape, shift, stretch) {
  const [x, measured] = matchSeries;
  const [rx, ry] = reduced;
  const c = lastMatch ? lastMatch.centre : 0;
  const half = lastMatch ? (lastMatch.window[1] - lastMatch.window[0]) / 2 : 0;
  const coefficients = lastMatch ? lastMatch.best.baseline_coefficients : [];
  const on = new Array(x.length);
  let j = 0;
  for (let i = 0; i < x.length; i++) {
    const at = c + (x[i] - c - shift) / (1 + stretch) + shift;
    while (j + 1 < rx.length - 1 && rx[j + 1] < at) j++;
    const t = rx.length > 1 ? (at - rx[j]) / (rx[j + 1] - rx[j]) : 0;
    const u = half > 0 ? (x[i] - c) / half : 0;
    let baseline = 0;
    for (let k = coefficients.length - 1; k >= 0; k--) baseline = baseline * u + coefficients[k];
    on[i] = (t < 0 || t > 1) ? null : ry[j] + t * (ry[j + 1] - ry[j]) + baseline;
  }
  if (handPlot) handPlot.setData([x, measured, on]);
  else handPlot = makePlot($("hand-plot"), "Reduced by hand over the measured", x,
    [{ label: "measured", color: "#999", y: measured }, { label: "by hand", color: "#c60", y: on }], 260, "hand");
  const [sx, sy] = shape;
  if (shapePlot) shapePlot.setData([sx, sy]);
  else {
    shapePlot = new uPlot({ title: "Instrument line shape", width: Math.max(320, $("shape-plot").clientWidth || 900),
      height: 200, scales: { x: { time: false } }, axes: [{ label: "offset from the centre / cm-1" }, { label: "relative" }],
      series: [{}, { label: "line shape", stroke: "#36c", width: 1.2 }] }, [sx, sy], $("shape-plot"));
  }
}

// ---------------------------------------------------------------- quantify

function showQuantifyMessage(text) {
  const m = $("quantify-message");
  m.textContent = text || "";
  m.hidden = !text;
}

// The chosen references, each with what info says of it or its refusal.
function listReferences(entries = chosenReferences, listId = "references-list") {
  const list = $(listId);
  list.textContent = "";
  entries.forEach((entry, k) => {
    const li = document.createElement("li");
    li.textContent = entry.file.name + (entry.said ? ": " + entry.said : "");
    if (entry.refused) li.className = "refused";
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "remove";
    remove.addEventListener("click", () => { entries.splice(k, 1); listReferences(entries, listId); });
    li.append(remove);
    list.append(li);
  });
}

async function addReferences(files, entries = chosenReferences, listId = "references-list") {
  const added = Array.from(files, (file) => ({ file, said: "", refused: false }));
  entries.push(...added);
  listReferences(entries, listId);
  await Promise.all(added.map(async (entry) => {
    try {
      const info = await (await call("info", { reference: entry.file })).json();
      if (info.readable) {
        entry.said = info.points + " points, " + Number(info.first.toPrecision(10)) + " to " +
          Number(info.last.toPrecision(10)) + " " + info.x_unit;
      } else {
        entry.said = "refused: " + info.refused;
        entry.refused = true;
      }
    } catch (e) {
      entry.said = e.message;
      entry.refused = true;
    }
    listReferences(entries, listId);
  }));
}

function quantifyFields() {
  return {
    measured: chosen.measured, references: chosenReferences.map((entry) => entry.file),
    window: $("q-window").value.trim(),
    apodization: $("q-apodization").value === "all" ? "" : $("q-apodization").value,
    "path-length": $("q-path-length").value.trim(),
    model: $("q-linear").checked ? "linear" : "",
  };
}

const SHARE_COLOURS = ["#c33", "#36c", "#1a6", "#c60", "#849", "#088", "#a70", "#555"];

// A fit of several references (quantify's JSON `r`, its CSV `series`): the
// measured with the fit, each reference's share and the residual.
function drawShares(group, r, series, fitName) {
  const host = $(group + "-plots");
  clearPlots(group, host);
  const [x, measured, fitted, residual, ...shares] = series;
  const panel = () => { const d = document.createElement("div"); host.append(d); return d; };
  makePlot(panel(), "Measured and " + fitName, x,
    [{ label: "measured", color: "#999", y: measured }, { label: fitName, color: "#c33", y: fitted }], 240, group);
  makePlot(panel(), "Each reference's share of the " + fitName, x, shares.map((y, k) => ({
    label: r.references[k] ? r.references[k].file : "reference " + (k + 1),
    color: SHARE_COLOURS[k % SHARE_COLOURS.length], y })), 220, group);
  makePlot(panel(), "Residual (measured - " + fitName + ")", x,
    [{ label: "residual", color: "#36c", y: residual }], 160, group);
}

function fillAmounts(r) {
  const perPath = r.path_length_m !== null;
  for (const th of document.querySelectorAll("#amounts .per-path")) th.hidden = !perPath;
  const body = $("amounts").tBodies[0];
  body.textContent = "";
  for (const ref of r.references) {
    const tr = body.insertRow();
    tr.insertCell().textContent = ref.file;
    tr.insertCell().textContent = withError(ref.amount, ref.amount_error, false);
    if (perPath) tr.insertCell().textContent = withError(ref.concentration_umol_per_mol, ref.concentration_error, false);
  }
  const notes = $("quantify-notes");
  notes.textContent = "";
  for (const n of r.notes) {
    const li = document.createElement("li");
    li.textContent = n;
    notes.append(li);
  }
}

function describeInstrument(r) {
  const i = r.instrument;
  const bound = (at) => at ? " [bound]" : "";
  return "Fitted instrument: " + i.apodization + ", resolution " + withError(i.resolution, i.resolution_error, false) +
    " cm-1" + bound(i.resolution_at_bound) + ", centre shift " + withError(i.centre_shift, i.centre_shift_error, false) + " cm-1" +
    bound(i.shift_at_bound) + ", stretch " + exponential(i.stretch, 3) +
    (i.stretch_error === null ? " ± ?" : " ± " + exponential(i.stretch_error, 1)) + bound(i.stretch_at_bound) +
    lineShapeColumns.filter(([key]) => key in i).map(([key, heading, unit]) =>
      ", " + heading.toLowerCase() + " " + lineShapeCell(i, key, r.searched[key]) + (unit ? " " + unit : "")).join("") +
    ". How well the references describe the spectrum: R² " + (r.r_squared === null ? "?" : r.r_squared.toFixed(6)) +
    " (1 is perfect), RMS residual " + (r.rms === null ? "?" : exponential(r.rms, 3)) + ".";
}

async function runQuantify() {
  showQuantifyMessage("");
  if (!chosen.measured || !chosenReferences.length) {
    showQuantifyMessage("Choose the measured spectrum above and at least one reference first.");
    return;
  }
  const button = $("quantify");
  button.disabled = true;
  $("quantify-status").textContent = "Quantifying…";
  try {
    const fields = quantifyFields();
    const [r, csv] = await Promise.all([
      call("quantify", fields).then((x) => x.json()),
      call("quantify", Object.assign({ format: "csv" }, fields)).then((x) => x.text())]);
    $("quantify-result").hidden = false;
    fillAmounts(r);
    $("quantify-instrument").textContent = describeInstrument(r);
    drawShares("quantify", r, parseCsv(csv), "fit");
    $("quantify-status").textContent = r.searched.points + " points fitted from " +
      r.searched.window[0].toFixed(4) + " to " + r.searched.window[1].toFixed(4) + " cm-1.";
  } catch (e) {
    $("quantify-status").textContent = "";
    showQuantifyMessage(e.message);
  } finally {
    button.disabled = false;
  }
}

async function downloadQuantify(format) {
  showQuantifyMessage("");
  try {
    await saveAs(await call("quantify", Object.assign({ format }, quantifyFields())));
  } catch (e) {
    showQuantifyMessage(e.message);
  }
}

function wireReferences(inputId, zoneId, entries, listId) {
  const input = $(inputId);
  const zone = $(zoneId);
  input.addEventListener("change", () => {
    if (!input.files.length) return;
    entries.length = 0;
    addReferences(input.files, entries, listId);
  });
  zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (e) => {
    e.preventDefault();
    zone.classList.remove("over");
    if (e.dataTransfer.files.length) addReferences(e.dataTransfer.files, entries, listId);
  });
}

// ---------------------------------------------------------------- identify

function showIdentifyMessage(text) {
  const m = $("identify-message");
  m.textContent = text || "";
  m.hidden = !text;
}

function identifyFields() {
  return {
    measured: chosen.measured, references: chosenLibrary.map((entry) => entry.file),
    library: $("library-folder").value,
    window: $("i-window").value.trim(),
    apodization: $("i-apodization").value === "all" ? "" : $("i-apodization").value,
    top: $("i-top").value.trim(),
    model: $("i-linear").checked ? "linear" : "",
  };
}

// The verdicts as the command line words them.
function identifyVerdict(r) {
  let text = "Identified: " + (r.identified ? r.identified.file + " (R² " + r.identified.r_squared.toFixed(5) + ")" : "none");
  text += "\nPresent: " + (r.present.length ? r.present.map((p) => p.file + " " +
    withError(p.amount, p.amount_error, false)).join(", ") : "none");
  return text;
}

function fillCandidates(r) {
  const body = $("candidates").tBodies[0];
  body.textContent = "";
  const present = new Set(r.present.map((p) => p.file));
  r.candidates.forEach((c, k) => {
    const tr = body.insertRow();
    if (present.has(c.file)) tr.className = "present";
    for (const text of [String(k + 1), c.file, c.r_squared === null ? "?" : c.r_squared.toFixed(5),
      c.amount === null ? "?" : withError(c.amount, c.amount_error, false), c.detected ? "yes" : "no"]) {
      tr.insertCell().textContent = text;
    }
  });
  const fill = (id, lines) => {
    const list = $(id);
    list.textContent = "";
    for (const line of lines) {
      const li = document.createElement("li");
      li.textContent = line;
      list.append(li);
    }
  };
  fill("identify-notes", r.notes);
  fill("identify-skipped", r.skipped.map((s) => "Not used: " + s.file + ": " + s.reason));
}

function describeSearch(r) {
  const i = r.ranked_at;
  let text = "Instrument found: " + i.apodization + ", resolution " + Number(i.resolution.toPrecision(6)) +
    " cm-1, centre shift " + Number(i.centre_shift.toPrecision(4)) + " cm-1, stretch " + exponential(i.stretch, 3) +
    ", with " + r.instrument_reference + (i.from_mixture ? ", refined with the mixture chosen" : "") + "; " +
    r.library + " reference" + (r.library === 1 ? "" : "s") + " searched.";
  if (r.mixture) text += " The mixture: " + describeInstrument(r.mixture).replace(/^Fitted instrument: /, "");
  return text;
}

async function runIdentify() {
  showIdentifyMessage("");
  const fields = identifyFields();
  if (!chosen.measured || (!chosenLibrary.length && !fields.library)) {
    showIdentifyMessage("Choose a measured spectrum and the references to search (or a library folder) first.");
    return;
  }
  const button = $("identify");
  button.disabled = true;
  $("identify-status").textContent = "Identifying…";
  try {
    const r = await (await call("identify", fields)).json();
    $("identify-result").hidden = false;
    $("identify-verdict").textContent = identifyVerdict(r);
    $("identify-instrument").textContent = describeSearch(r);
    fillCandidates(r);
    $("identify-downloads").hidden = !r.mixture;
    if (r.mixture) {
      const csv = await (await call("identify", Object.assign({ format: "csv" }, fields))).text();
      drawShares("identify", r.mixture, parseCsv(csv), "mixture");
    } else {
      clearPlots("identify", $("identify-plots"));
    }
    $("identify-status").textContent = "";
  } catch (e) {
    $("identify-status").textContent = "";
    showIdentifyMessage(e.message);
  } finally {
    button.disabled = false;
  }
}

async function downloadIdentify(format) {
  showIdentifyMessage("");
  try {
    await saveAs(await call("identify", Object.assign({ format }, identifyFields())));
  } catch (e) {
    showIdentifyMessage(e.message);
  }
}

// The library folders the server offers, by name.
async function listServedLibraries() {
  try {
    const { libraries } = await (await fetch("/api/libraries")).json();
    const select = $("library-folder");
    for (const l of libraries) select.add(new Option(l.name + " (" + l.files + " files)", l.name));
    $("served-libraries").hidden = !libraries.length;
  } catch (e) {
    /* none offered */
  }
}

function wireIdentify() {
  const input = $("identify-measured");
  const zone = $("identify-measured-drop");
  input.addEventListener("change", () => { if (input.files.length) choose("measured", input.files[0]); });
  zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (e) => {
    e.preventDefault();
    zone.classList.remove("over");
    if (e.dataTransfer.files.length) choose("measured", e.dataTransfer.files[0]);
  });
  wireReferences("library-files", "library-drop", chosenLibrary, "library-list");
  $("identify").addEventListener("click", runIdentify);
  for (const b of document.querySelectorAll("button.identify-download")) {
    b.addEventListener("click", () => downloadIdentify(b.dataset.format));
  }
  listServedLibraries();
}

// ---------------------------------------------------------------- start

function fillApodizations(select, withAll) {
  const names = (withAll ? ["all"] : []).concat(APODIZATIONS);
  for (const n of names) select.add(new Option(n === "all" ? "all seven" : n, n));
}

fillApodizations($("opt-apodization"), true);
fillApodizations($("hand-apodization"), false);
fillApodizations($("q-apodization"), true);
fillApodizations($("i-apodization"), true);
wireReferences("references", "references-drop", chosenReferences, "references-list");
wireIdentify();
$("quantify").addEventListener("click", runQuantify);
for (const b of document.querySelectorAll("button.quantify-download")) {
  b.addEventListener("click", () => downloadQuantify(b.dataset.format));
}
wireDrop("reference");
wireDrop("measured");
$("match").addEventListener("click", runMatch);
for (const b of document.querySelectorAll("button.download")) b.addEventListener("click", () => download(b.dataset.format));
for (const id of ["hand-apodization", "hand-resolution", "hand-shift", "hand-stretch", "hand-scale", "hand-window", "hand-fov", "hand-phase",
  "hand-modulation-loss"]) {
  $(id).addEventListener("input", scheduleByHand);
  $(id).addEventListener("change", scheduleByHand);
}
